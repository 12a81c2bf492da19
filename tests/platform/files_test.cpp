// Data files: sequential items with every separator form, the writer's number form and zones,
// 6-byte records and whole binary files written through a temporary name.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/files.h"

namespace {

using namespace platform;

std::filesystem::path temp_dir() {
    const auto dir = std::filesystem::temp_directory_path() / "skyhop_files_test";
    std::filesystem::create_directories(dir);
    return dir;
}

TEST(SeqReader, EverySeparatorForm) {
    SeqReader f;
    seq_from_text(f,
                  "VGA\r\n"
                  " 40           -75           100           20 \r\n"
                  " 14.2 ,       10 ,          H,            2.1\r\n"
                  "  \"Quoted, text\" , 5\n"
                  "K,40.5,75,United States  \r"
                  "EA9, ,x\r\n\r\n   \r\n");
    std::string t;
    float v = -1;
    ASSERT_TRUE(seq_read_text(f, t));
    EXPECT_EQ(t, "VGA");
    for (float expected : {40.f, -75.f, 100.f, 20.f, 14.2f, 10.f}) {
        ASSERT_TRUE(seq_read_number(f, v));
        EXPECT_FLOAT_EQ(v, expected);
    }
    ASSERT_TRUE(seq_read_text(f, t));
    EXPECT_EQ(t, "H");
    ASSERT_TRUE(seq_read_number(f, v));
    EXPECT_FLOAT_EQ(v, 2.1f);
    ASSERT_TRUE(seq_read_text(f, t));
    EXPECT_EQ(t, "Quoted, text");
    ASSERT_TRUE(seq_read_number(f, v));
    EXPECT_FLOAT_EQ(v, 5);
    ASSERT_TRUE(seq_read_text(f, t));
    EXPECT_EQ(t, "K");
    ASSERT_TRUE(seq_read_number(f, v));
    EXPECT_FLOAT_EQ(v, 40.5f);
    ASSERT_TRUE(seq_read_number(f, v));
    EXPECT_FLOAT_EQ(v, 75);
    ASSERT_TRUE(seq_read_text(f, t));
    EXPECT_EQ(t, "United States  ");  // only leading blanks are dropped
    ASSERT_TRUE(seq_read_text(f, t));
    EXPECT_EQ(t, "EA9");
    v = 7;
    EXPECT_FALSE(seq_read_number(f, v));  // an empty item is no number; the value stays
    EXPECT_FLOAT_EQ(v, 7);
    EXPECT_FALSE(seq_read_number(f, v));  // "x" is not a number
    EXPECT_TRUE(seq_eof(f));              // trailing blank lines are the end
    EXPECT_FALSE(seq_read_text(f, t));

    SeqReader empty;
    seq_from_text(empty, "");
    EXPECT_TRUE(seq_eof(empty));
    EXPECT_FALSE(seq_open(empty, (temp_dir() / "missing.txt").string()));
}

TEST(SeqWriter, NumberFormZonesAndSafeSave) {
    SeqWriter w;
    seq_write_number(w, 40);
    seq_next_zone(w);
    seq_write_number(w, -80);
    seq_next_zone(w);
    seq_write_number(w, 0.5f);
    seq_end_line(w);
    seq_write_number(w, 14.2f);
    seq_write_text(w, ",");
    seq_next_zone(w);
    seq_write_text(w, "H");
    seq_end_line(w);
    EXPECT_EQ(w.data, " 40           -80            0.5 \r\n 14.2 ,       H\r\n");

    const auto name = (temp_dir() / "OUT.DEF").string();
    std::string error;
    ASSERT_TRUE(seq_save(w, name, error)) << error;
    EXPECT_FALSE(std::filesystem::exists(name + ".tmp"));
    SeqReader r;
    ASSERT_TRUE(seq_open(r, name));
    float v;
    for (float expected : {40.f, -80.f, 0.5f, 14.2f}) {
        ASSERT_TRUE(seq_read_number(r, v));
        EXPECT_FLOAT_EQ(v, expected);
    }
    EXPECT_FALSE(seq_save(w, (temp_dir() / "no/such/dir/X").string(), error));
    EXPECT_FALSE(error.empty());
}

TEST(RecordFile, SixByteRecordsAndLength) {
    const auto name = (temp_dir() / "WORLD.ALL").string();
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 6 * 2 + 3; ++i) bytes.push_back(static_cast<std::uint8_t>(i));
    std::string error;
    ASSERT_TRUE(write_binary(name, bytes, error)) << error;
    RecordFile f;
    ASSERT_TRUE(record_open(f, name, 15));
    EXPECT_EQ(record_file_length(f), 15);
    std::uint8_t rec[6];
    ASSERT_TRUE(record_read(f, 2, rec));
    EXPECT_EQ(rec[0], 6);
    EXPECT_EQ(rec[5], 11);
    EXPECT_FALSE(record_read(f, 3, rec));  // the trailing partial record
    EXPECT_FALSE(record_read(f, 0, rec));

    std::vector<std::uint8_t> back;
    ASSERT_TRUE(read_binary(name, back, 15, error)) << error;
    EXPECT_EQ(back, bytes);
    EXPECT_TRUE(file_can_open(name));
    EXPECT_FALSE(file_can_open(name + ".none"));
}

}  // namespace
