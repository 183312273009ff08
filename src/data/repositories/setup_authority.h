#pragma once

// The system actor of the program's own set-up paths: the offline store set-up, the device
// registration and the onboarding's writing of the staff it was given, while nobody is signed
// in yet. Only those paths include this header (the layer check refuses any other file), so a
// screen's session can never pass the system actor to a repository.

#include "data/repositories/repo_support.h"

namespace tarlex {

class SetupAuthority final {
public:
    SetupAuthority() = delete;
    static Actor actor() { return Actor::system(SystemGrant()); }
};

} // namespace tarlex
