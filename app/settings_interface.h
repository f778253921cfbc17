#pragma once
// The card chosen last time, kept in the user's settings (QSettings "tally-config"/"tally-config",
// key "startup/lastInterface"; on Linux ~/.config/tally-config/tally-config.conf).

#include "shell/remembered_interface.h"

namespace tally {

class SettingsInterface final : public RememberedInterface {
  public:
    std::optional<std::string> lastInterface() const override;
    void setLastInterface(const std::string& addr) override;
};

}  // namespace tally
