/*
 * Loads device details from a data folder and checks the identifier stored there. The first Load
 * makes an identifier and writes it to a file, and later Loads of the same folder return it again.
 * Content that is not well formed is replaced by a new identifier.
 */
#include "TemporaryFolder.h"
#include "platform/Device.h"

#include <gtest/gtest.h>

#include <fstream>

namespace platform {
namespace {

TEST(DeviceTest, IdentifierIsMadeOnceAndKeptOwnerOnly) {
    TemporaryFolder folder("device");
    DeviceResult first = Device::Load(folder.Path());
    ASSERT_TRUE(first.ok()) << first.error;
    EXPECT_TRUE(Device::IsWellFormedIdentifier(first.details.uniqueIdentifier));
    std::filesystem::path file = folder.Path() / Device::IdentifierFileName;
    // The comparison is exact, so an extra bit for group or others fails, and so does a missing
    // owner bit.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(Device::Load(folder.Path()).details.uniqueIdentifier, first.details.uniqueIdentifier)
        << "the same at every start";

    TemporaryFolder other("device-other");
    EXPECT_NE(Device::Load(other.Path()).details.uniqueIdentifier, first.details.uniqueIdentifier)
        << "each installation has its own";
}

TEST(DeviceTest, DamagedIdentifierIsReplaced) {
    TemporaryFolder folder("device");
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // Load reads it.
    std::ofstream(folder.Path() / Device::IdentifierFileName) << "not an id";
    DeviceResult loaded = Device::Load(folder.Path());
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    EXPECT_TRUE(Device::IsWellFormedIdentifier(loaded.details.uniqueIdentifier));
    // A second Load shows that the replacement was stored and not just returned.
    EXPECT_EQ(Device::Load(folder.Path()).details.uniqueIdentifier, loaded.details.uniqueIdentifier);
}

TEST(DeviceTest, MachineDetailsAreFilled) {
    TemporaryFolder folder("device");
    DeviceDetails details = Device::Load(folder.Path()).details;
    EXPECT_FALSE(details.deviceName.empty());
    EXPECT_FALSE(details.operatingSystem.empty());
    EXPECT_FALSE(details.processorType.empty());
    EXPECT_GT(details.systemMemoryMegabytes, 0);
}

}  // namespace
}  // namespace platform
