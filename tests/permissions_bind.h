// Makes file permission bits bind the calling thread even when it runs as root,
// so that a test of an unreadable folder means the same under CI (root) as for a
// user: while the guard lives, the thread's effective capabilities lack
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH. They stay permitted, so the
// destructor takes them back.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace winplat::testing {

class PermissionsBind {
public:
    PermissionsBind()
    {
        if (syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionsBind()
    {
        if (active_)
            syscall(SYS_capset, &header_, saved_);
    }
    PermissionsBind(const PermissionsBind&) = delete;
    PermissionsBind& operator=(const PermissionsBind&) = delete;

    // False when the capabilities could not be lowered: the bits may not bind.
    bool active() const { return active_ || geteuid() != 0; }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2] = {};
    bool active_ = false;
};

}  // namespace winplat::testing
