#pragma once

#include "server/http/RequestBody.h"
#include "server/store/AccountStore.h"

namespace server::http {

// The device members that the registration and the device move send alike.
class DeviceFields {
public:
    static store::DeviceDetails Read(RequestBody& body);
};

}  // namespace server::http
