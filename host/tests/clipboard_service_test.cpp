/*
 * Drives the provider's clipboard calls from set through delayed materialization to read, and
 * checks either the stored entry with its logged event or a refusal that leaves the rest of the
 * provider untouched. One entry is held at a time, so set, materialize and read share its owner,
 * format, data and delayed flag. The refusal tests copy the provider just before a call and
 * compare it afterwards through refusal_probe.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "nevrane/host/native_ui_host_provider.h"
#include "host/tests/provider_fixture.h"

namespace nevrane {
namespace {

using namespace host_test;

// The format query answers on a const provider still in state new, so it needs no initialize. The
// whole string must match: a missing charset suffix, different case or one trailing space is
// enough to fail.
TEST(Clipboard, FormatsAreExactAndCaseSensitive) {
    const native_ui_host_provider provider(full_configuration(), owner);
    for (const char* format : {"text/plain;charset=utf-8", "image/rgba8", "application/ovra-value-v1"}) {
        EXPECT_TRUE(provider.is_supported_clipboard_format(format)) << format;
    }
    for (const char* format : {"text/html", "TEXT/PLAIN;CHARSET=UTF-8", "text/plain", "image/rgba8 ", ""}) {
        EXPECT_FALSE(provider.is_supported_clipboard_format(format)) << format;
    }
}

TEST(Clipboard, SetRefusesWithoutPermissionOwnerFormatOrDelayedCapability) {
    // Leaves the plain clipboard capability on, so the delayed row is refused by the set's own
    // check and not by the clipboard guard.
    provider_configuration immediateOnly = full_configuration();
    immediateOnly.delayedClipboard = false;
    struct set_case {
        const char* label;
        provider_configuration configuration;
        // This member is the clipboard owner's name; the bare owner passed to the calls below is
        // the fixture's thread id 7.
        const char* owner;
        const char* format;
        bool delayed;
        bool permitted;
    };
    const set_case cases[] = {
        {"not permitted", full_configuration(), "app", "image/rgba8", false, false},
        {"no owner", full_configuration(), "", "image/rgba8", false, true},
        {"html", full_configuration(), "app", "text/html", false, true},
        {"upper case", full_configuration(), "app", "TEXT/PLAIN;CHARSET=UTF-8", false, true},
        {"delayed without capability", immediateOnly, "app", "image/rgba8", true, true},
    };
    for (const set_case& c : cases) {
        native_ui_host_provider provider = ready_provider(c.configuration);
        // Seeds an entry before the copy is taken, so a refused set that overwrote or cleared it
        // would show in the comparison.
        ASSERT_TRUE(provider.clipboard_set("first", "application/ovra-value-v1", "v", false, true, owner, 2, 2));
        const native_ui_host_provider before = provider;
        EXPECT_FALSE(provider.clipboard_set(c.owner, c.format, "data", c.delayed, c.permitted, owner, 3, 3)) << c.label;
        EXPECT_EQ(provider.last_diagnostic(),
                  rejection("clipboard-set", "permission-format-owner-or-delayed-capability"))
            << c.label;
        EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, provider)) << c.label;
    }
    // The same configuration accepts a set with delayed=false: the missing capability blocks the
    // promise, not the clipboard.
    native_ui_host_provider provider = ready_provider(immediateOnly);
    EXPECT_TRUE(provider.clipboard_set("app", "image/rgba8", "px", false, true, owner, 2, 2));
    EXPECT_EQ(last_event(provider),
              "host-event 2: time=2; correlation=2; category=clipboard; subject=app; state=ownership; "
              "detail=format=image/rgba8; delayed=false");
}

TEST(Clipboard, DelayedEntryIsReadOnlyAfterItsOwnerMaterializesIt) {
    native_ui_host_provider provider = ready_provider();
    ASSERT_TRUE(provider.clipboard_set("app", "text/plain;charset=utf-8", "promise", true, true, owner, 2, 2));
    EXPECT_TRUE(provider.clipboard_delayed());
    EXPECT_EQ(last_event(provider).substr(last_event(provider).find("detail=")),
              "detail=format=text/plain;charset=utf-8; delayed=true");

    // A promised entry can't be read yet, even with permission and the right format. The refusal
    // adds no event, which is why the materialize below is event 3: ready is 1 and the set is 2.
    EXPECT_EQ(provider.clipboard_read("text/plain;charset=utf-8", true, owner, 3, 3), "");
    EXPECT_EQ(provider.last_diagnostic(), rejection("clipboard-read", "permission-format-or-delayed-data"));

    // Each pair breaks one condition: the wrong name with permission, then the right name without
    // it.
    for (const auto& [who, permitted] : {std::pair{"intruder", true}, std::pair{"app", false}}) {
        const native_ui_host_provider before = provider;
        EXPECT_FALSE(provider.clipboard_materialize(who, "forged", permitted, owner, 4, 4));
        EXPECT_EQ(provider.last_diagnostic(), rejection("clipboard-materialize", "permission-owner-or-not-delayed"));
        EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, provider));
    }

    EXPECT_TRUE(provider.clipboard_materialize("app", "hello", true, owner, 5, 5));
    EXPECT_FALSE(provider.clipboard_delayed());
    EXPECT_EQ(last_event(provider),
              "host-event 3: time=5; correlation=5; category=clipboard; subject=app; state=materialized; "
              "detail=text/plain;charset=utf-8");
    // The first materialize cleared the delayed flag, so the data can't be replaced this way
    // again, and the reads below still give hello.
    EXPECT_FALSE(provider.clipboard_materialize("app", "again", true, owner, 6, 6));

    EXPECT_EQ(provider.clipboard_read("text/plain;charset=utf-8", true, owner, 7, 7), "hello");
    EXPECT_EQ(last_event(provider),
              "host-event 4: time=7; correlation=7; category=clipboard; subject=app; state=read; "
              "detail=text/plain;charset=utf-8");
    EXPECT_EQ(provider.clipboard_read("text/plain;charset=utf-8", true, owner, 8, 8), "hello");
}

TEST(Clipboard, ReadNeedsPermissionAndTheEntrysFormat) {
    native_ui_host_provider provider = ready_provider();
    ASSERT_TRUE(provider.clipboard_set("app", "image/rgba8", "px", false, true, owner, 2, 2));
    for (const auto& [format, permitted] :
         {std::pair{"text/plain;charset=utf-8", true}, std::pair{"image/rgba8", false}}) {
        const native_ui_host_provider before = provider;
        EXPECT_EQ(provider.clipboard_read(format, permitted, owner, 3, 3), "");
        EXPECT_EQ(provider.last_diagnostic(), rejection("clipboard-read", "permission-format-or-delayed-data"));
        EXPECT_TRUE(refusal_probe::same_apart_from_refusal(before, provider));
    }
    // A new set replaces the entry whoever owned it.
    ASSERT_TRUE(provider.clipboard_set("other", "application/ovra-value-v1", "v1", false, true, owner, 4, 4));
    EXPECT_EQ(provider.clipboard_owner(), "other");
    EXPECT_EQ(provider.clipboard_read("application/ovra-value-v1", true, owner, 5, 5), "v1");
    EXPECT_NE(provider.diagnostics().find("; clipboard-format=application/ovra-value-v1; "), std::string::npos);
}

TEST(Clipboard, FreshEntryReadsAsEmptyFormat) {
    native_ui_host_provider provider = ready_provider();
    EXPECT_EQ(provider.clipboard_read("", true, owner, 2, 2), "");
    // A refused read returns an empty string too; the ok diagnostic and the new event 2 are what
    // mark this one as accepted.
    EXPECT_EQ(provider.last_diagnostic(), "ok");
    EXPECT_EQ(last_event(provider),
              "host-event 2: time=2; correlation=2; category=clipboard; subject=; state=read; detail=");
}

TEST(Clipboard, RefusedByTheGuardReadAnswersEmpty) {
    provider_configuration noClipboard = full_configuration();
    noClipboard.clipboard = false;
    native_ui_host_provider provider = ready_provider(noClipboard);
    EXPECT_EQ(provider.clipboard_read("", true, owner, 2, 2), "");
    // The guard reports the service name clipboard, whereas the read's own check reports
    // clipboard-read, so this text shows that the call stopped at the guard.
    EXPECT_EQ(provider.last_diagnostic(), rejection("clipboard", "capability-unavailable-before-effect"));
    EXPECT_EQ(provider.failure_count(), 1);
}

}  // namespace
}  // namespace nevrane
