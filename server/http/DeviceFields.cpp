/*
 * Gathers the device members of a request into one record; the caller must look at body.Error()
 * before using it, for the record is returned whether or not reading went well.
 */
#include "server/http/DeviceFields.h"

namespace server::http {

store::DeviceDetails DeviceFields::Read(RequestBody& body) {
    store::DeviceDetails device;
    device.deviceId = body.Text("deviceId");
    device.deviceName = body.OptionalText("deviceName");
    device.deviceOs = body.OptionalText("deviceOs");
    device.deviceRam = body.OptionalText("deviceRam");
    device.deviceModel = body.OptionalText("deviceModel");
    device.deviceProcessor = body.OptionalText("deviceProcessor");
    return device;
}

}  // namespace server::http
