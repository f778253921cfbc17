#pragma once
// The card chosen last time, kept in the user's settings (QSettings "tally-config"/"tally-config",
// key "startup/lastInterface"; on Linux ~/.config/tally-config/tally-config.conf).

#include "shell/remembered_interface.h"
#include "shell/remembered_plan.h"

namespace tally {

class SettingsInterface final : public RememberedInterface {
  public:
    std::optional<std::string> lastInterface() const override;
    void setLastInterface(const std::string& addr) override;
};

// The studio plan file opened or saved last, under the key "plan/lastFile" of the same settings.
class SettingsPlan final : public RememberedPlan {
  public:
    std::optional<std::string> lastPlanFile() const override;
    void setLastPlanFile(const std::string& path) override;
};

}  // namespace tally
