#pragma once

namespace wensi {

// The author's account on the cloud library, offered by the cloud client.
// The toolbar button 用户 shows the account panel when signed in and the
// sign-in panel otherwise.
class CloudAccount
{
public:
    virtual ~CloudAccount() = default;

    virtual bool signedIn() const = 0;
};

} // namespace wensi
