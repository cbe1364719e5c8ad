// The recording's file output on file systems that give out: a small tmpfs that fills up, and
// writes that fail past a file size limit. What is in the file afterwards is read back.

#include "platform/media/filters/FileOutput.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TempConfig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Appends `count` buffers of `size` bytes of `fill`.
void WriteRecording(FileOutput& out, std::size_t count, std::size_t size, char fill) {
    const std::vector<char> buffer(size, fill);
    for (std::size_t i = 0; i < count; ++i)
        out.Write(buffer.data(), buffer.size());
}

// Appends until the output is full: it says so once, with STATUS_DISK_FULL, while the space it
// kept back still takes the end of the recording (more buffers, an index, the header).
TEST(FileOutput, FillingDiskEndsTheRecordingWhileItsEndStillFits) {
    testsupport::TempConfig config;
    testsupport::SmallDisk disk(config.Root(), 1u << 20);
    ASSERT_TRUE(disk.Mounted()) << "needs a 1 MB tmpfs of its own; " << disk.Error();
    const std::string path = disk.Path() + "/rec.avi";
    FileOutput out;
    ASSERT_EQ(out.Open(path), 0);
    const std::vector<char> chunk(20000, 'v');
    std::size_t appended = 0;
    while (!out.Full() && appended < 1000) {
        out.Write(chunk.data(), chunk.size());
        ++appended;
    }
    ASSERT_TRUE(out.Full());
    EXPECT_FALSE(out.Failed());
    EXPECT_EQ(out.TakeFailure(), STATUS_DISK_FULL);
    EXPECT_EQ(out.TakeFailure(), S_OK); // once

    // The end: the buffers on their way, an index, the header rewritten in place.
    WriteRecording(out, 4, chunk.size(), 'w');
    const std::vector<char> index(16 * (appended + 8), 'i');
    out.Write(index.data(), index.size());
    out.Seek(0);
    out.Write("RIFFdone", 8);
    EXPECT_FALSE(out.Failed());
    EXPECT_EQ(out.TakeFailure(), S_OK);
    out.Close();
    const std::string file = Contents(path);
    ASSERT_EQ(file.size(), (appended + 4) * chunk.size() + index.size());
    EXPECT_EQ(file.substr(0, 8), "RIFFdone");
    EXPECT_EQ(file.back(), 'i');
}

// Writes that fail for a reason the free space does not show (here the process's file size
// limit): the failure is reported once with its own status, the file keeps whole buffers only,
// later appends are dropped and the header can still be rewritten.
TEST(FileOutput, FailedWriteKeepsWholeBuffersAndTheHeaderRewrite) {
    testsupport::TempConfig config;
    const std::string path = config.Root() + "/limited.avi";
    FileOutput out;
    ASSERT_EQ(out.Open(path), 0);
    testsupport::FileSizeLimit limit(10000);
    ASSERT_TRUE(limit.Set()) << limit.Error();
    WriteRecording(out, 3, 3000, 'a'); // 9000 bytes
    EXPECT_FALSE(out.Full());
    WriteRecording(out, 1, 3000, 'b'); // cut at 10000: taken back
    WriteRecording(out, 2, 100, 'c');  // dropped
    out.Seek(0);
    out.Write("HEAD", 4);
    limit.Lift();

    EXPECT_TRUE(out.Failed());
    EXPECT_EQ(out.TakeFailure(), STATUS_FILE_TOO_LARGE);
    EXPECT_EQ(out.TakeFailure(), S_OK);
    out.Close();
    const std::string file = Contents(path);
    ASSERT_EQ(file.size(), 9000u);
    EXPECT_EQ(file.substr(0, 4), "HEAD");
    EXPECT_EQ(file.find_first_not_of('a', 4), std::string::npos);
}

// A device that takes nothing: the first append fails with its status.
TEST(FileOutput, DeviceThatIsAlwaysFull) {
    FileOutput out;
    ASSERT_EQ(out.Open("/dev/full"), 0);
    out.Write("data", 4);
    EXPECT_TRUE(out.Failed());
    EXPECT_EQ(out.TakeFailure(), STATUS_DISK_FULL);
}

} // namespace
