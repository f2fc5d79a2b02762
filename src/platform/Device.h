#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

// What the game tells the web API about the machine it runs on. The unique identifier belongs to this
// installation: made once, kept in the data folder, and the same at every later start.
struct DeviceDetails {
    std::string uniqueIdentifier;
    std::string deviceName;
    std::string operatingSystem;
    std::string processorType;
    std::int64_t systemMemoryMegabytes = 0;
};

// The details, or why the identifier could not be kept (the details are filled even then).
struct DeviceResult {
    DeviceDetails details;
    std::string error;
    bool ok() const { return error.empty(); }
};

class Device {
public:
    static constexpr const char* IdentifierFileName = "device-id";

    // Reads the stored identifier, or makes and stores a new one when there is none or it is damaged.
    static DeviceResult Load(const std::filesystem::path& dataFolder);

    static std::string DeviceName();
    static std::string OperatingSystem();
    static std::string ProcessorType();
    static std::int64_t SystemMemoryMegabytes();
    // 32 hexadecimal digits from the system's entropy.
    static std::string NewIdentifier();
    static bool IsWellFormedIdentifier(const std::string& text);
};

}  // namespace platform
