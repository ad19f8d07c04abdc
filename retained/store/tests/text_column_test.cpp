#include "nevrane/retained/store/text_column.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace nevrane {
namespace {

void append(text_column& column, const std::string& text) {
    column.make_room_for_text(text.size());
    column.reserve(column.size() + 1);
    column.push_back(text);
}

void expect_rows(const text_column& column, const std::vector<std::string>& expected, const std::string& context) {
    ASSERT_EQ(column.size(), expected.size()) << context;
    for (std::size_t row = 0; row < expected.size(); ++row) EXPECT_EQ(column[row], expected[row]) << context;
}

// Random appends, rewrites (shorter, longer, empty), undo of rewrites and truncations against a
// plain list of strings. Rewrites that do not fit move rows to the end of the buffer until
// compaction packs it, so every path of the column runs many times.
TEST(TextColumn, AgreesWithAListOfStringsThroughRewritesUndoAndTruncation) {
    std::mt19937 random(17);
    auto text_of_length = [&random](std::size_t length) {
        std::string text(length, ' ');
        for (char& c : text) c = static_cast<char>('a' + random() % 26);
        return text;
    };
    text_column column;
    std::vector<std::string> model;
    for (int step = 0; step < 4000; ++step) {
        const std::string context = "step " + std::to_string(step);
        const unsigned action = random() % 10;
        if (model.empty() || action < 3) {
            const std::string text = text_of_length(random() % 40);
            append(column, text);
            model.push_back(text);
        } else if (action < 8) {
            // A rewrite, then (sometimes) putting back what the row held: the undo of a commit.
            const std::size_t row = random() % model.size();
            const std::string before = model[row];
            const std::string text = text_of_length(random() % 80);
            column.assign(row, text);
            model[row] = text;
            if (action == 7) {
                column.assign(row, text_of_length(random() % 120));
                column.restore(row, text);
                column.restore(row, before);
                model[row] = before;
            }
        } else if (action == 8) {
            const std::size_t rows = model.size() - random() % (model.size() / 4 + 1);
            column.truncate(rows);
            model.resize(rows);
        }
        expect_rows(column, model, context);
        if (testing::Test::HasFailure()) return;
    }
}

TEST(TextColumn, TruncatingAndClearingLeaveAColumnThatStillWorks) {
    text_column column;
    for (const char* text : {"rect", "", "glyphAlpha", "image"}) append(column, text);
    column.truncate(1);
    expect_rows(column, {"rect"}, "truncated");
    append(column, "paint");
    column.assign(0, "a longer text than before");
    expect_rows(column, {"a longer text than before", "paint"}, "after truncation");
    column.clear();
    expect_rows(column, {}, "cleared");
    append(column, "again");
    expect_rows(column, {"again"}, "after clearing");
}

}  // namespace
}  // namespace nevrane
