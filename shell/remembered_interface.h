#pragma once
// The network card chosen in the last run, so that the first dialog's keyboard focus starts on it.
// Nothing is chosen for the operator: the row only waits under the focus. The windows keep it in
// the user's settings; tests give a fake, and without one nothing is remembered.

#include <optional>
#include <string>

namespace tally {

class RememberedInterface {
  public:
    virtual ~RememberedInterface() = default;
    // The own address chosen last time, if any.
    virtual std::optional<std::string> lastInterface() const = 0;
    virtual void setLastInterface(const std::string& addr) = 0;
};

}  // namespace tally
