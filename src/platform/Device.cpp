/*
 * Collects facts about the machine from the operating system and joins them to an identifier kept
 * in the data folder. Load gathers the machine facts first and settles the identifier last, so a
 * storage failure still leaves every detail filled. Stored text is trimmed and checked before use,
 * and text that fails the check gives way to a new identifier that is written back. The helpers
 * that ask the system answer with a fixed word, a shorter text or zero when it tells them nothing.
 */
#include "platform/Device.h"

#include "platform/CredentialStore.h"
#include "platform/Log.h"

#include <cctype>
#include <fstream>
#include <random>

#include <sys/utsname.h>
#include <unistd.h>

namespace platform {
namespace {

// Shared by the generator and the check: with a different length, identifiers already stored would
// count as damaged and be replaced.
constexpr std::size_t IdentifierLength = 32;

// The casts matter because std::isspace is undefined for negative char values, which bytes above
// 127 can be.
std::string Trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

// The value of `key` in a file of "key: value" or key="value" lines; empty when absent.
std::string ValueInFile(const char* file, const std::string& key, char separator) {
    std::ifstream input(file);
    std::string line;
    while (std::getline(input, line)) {
        std::size_t at = line.find(separator);
        // Only the first separator splits the line, so a value may contain it again. The first
        // matching line wins, which suits /proc/cpuinfo, where the model name can recur for each
        // processor.
        if (at == std::string::npos || Trimmed(line.substr(0, at)) != key) continue;
        std::string value = Trimmed(line.substr(at + 1));
        // The size test keeps a lone quote from serving as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

}  // namespace

DeviceResult Device::Load(const std::filesystem::path& dataFolder) {
    DeviceResult result;
    result.details.deviceName = DeviceName();
    result.details.operatingSystem = OperatingSystem();
    result.details.processorType = ProcessorType();
    result.details.systemMemoryMegabytes = SystemMemoryMegabytes();

    // The credential store gives the file an owner-only mode and replaces it in one step.
    CredentialStore file(dataFolder / IdentifierFileName);
    CredentialReadResult stored = file.Read();
    if (!stored.ok()) {
        // An entry that cannot be read is not replaced: this run goes on with an identifier of its own.
        result.details.uniqueIdentifier = NewIdentifier();
        result.error = stored.error;
        return result;
    }
    std::string identifier = Trimmed(stored.value);
    if (IsWellFormedIdentifier(identifier)) {
        result.details.uniqueIdentifier = identifier;
        return result;
    }
    if (!identifier.empty()) LogWarning("the stored device identifier is damaged; this installation gets a new one");
    result.details.uniqueIdentifier = NewIdentifier();
    // When the write fails, the new identifier still serves this run and the error tells the
    // caller that it was not kept.
    result.error = file.Write(result.details.uniqueIdentifier);
    return result;
}

std::string Device::DeviceName() {
    char name[256] = {};
    // One byte less than the zeroed buffer is offered, so even a cut-off name ends in a zero.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "Desktop";
    return name;
}

std::string Device::OperatingSystem() {
    utsname system{};
    std::string kernel = ::uname(&system) == 0 ? std::string(system.sysname) + " " + system.release : "Linux";
    std::string distribution = ValueInFile("/etc/os-release", "PRETTY_NAME", '=');
    return distribution.empty() ? kernel : distribution + " (" + kernel + ")";
}

std::string Device::ProcessorType() {
    std::string model = ValueInFile("/proc/cpuinfo", "model name", ':');
    if (!model.empty()) return model;
    utsname system{};
    return ::uname(&system) == 0 ? system.machine : "unknown";
}

std::int64_t Device::SystemMemoryMegabytes() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    // Widened before multiplying, so the product does not overflow where long has 32 bits: 4194304
    // pages of 4096 bytes give 16384.
    return static_cast<std::int64_t>(pages) * pageSize / (1024 * 1024);
}

std::string Device::NewIdentifier() {
    std::random_device entropy;
    static constexpr char Digits[] = "0123456789abcdef";
    std::string identifier;
    while (identifier.size() < IdentifierLength) {
        std::uint32_t bits = entropy();
        // Each 32-bit draw yields eight digits, lowest four bits first, so four draws fill the 32
        // places.
        for (int i = 0; i < 8 && identifier.size() < IdentifierLength; ++i, bits >>= 4)
            identifier += Digits[bits & 0xF];
    }
    return identifier;
}

bool Device::IsWellFormedIdentifier(const std::string& text) {
    if (text.size() != IdentifierLength) return false;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace platform
