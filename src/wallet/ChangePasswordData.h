/*
 * Carries a password change as four strings, which ToJson writes out even when empty.
 */
#pragma once

#include "platform/Json.h"

#include <string>

// The body of ChangePassword.
struct ChangePasswordData {
    std::string userId;
    std::string oldPassword;
    std::string newPassword;
    std::string confirmPassword;

    platform::Json ToJson() const;
};
