#pragma once
// The studio plan file opened or saved last, so that the overview holds it again at the next
// start. The windows keep it in the user's settings; tests give a fake, and without one nothing is
// remembered.

#include <optional>
#include <string>

namespace tally {

class RememberedPlan {
  public:
    virtual ~RememberedPlan() = default;
    virtual std::optional<std::string> lastPlanFile() const = 0;
    virtual void setLastPlanFile(const std::string& path) = 0;
};

}  // namespace tally
