#pragma once
// Keeps the benchmark's table readable: Qt's own messages stay out of it, and the tool runs get a
// private runtime folder so that Qt has nothing to say about a missing one.

#include <string>

namespace tally::bench {

// Drops Qt's debug, info and warning messages of this process (the offscreen platform's
// "This plugin does not support propagateSizeHints()" and the like say nothing about a figure);
// critical and fatal ones still reach stderr.
void keepQtMessagesOutOfTheTable();

// A fresh folder with mode 0700 as XDG_RUNTIME_DIR for this process and the tool runs it starts;
// removed again with everything in it when the object ends.
class PrivateRuntimeDir {
  public:
    PrivateRuntimeDir();
    ~PrivateRuntimeDir();
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

  private:
    std::string path_;
};

}  // namespace tally::bench
