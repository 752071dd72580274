// A window's class record is found by the type asked for: its own type, or a
// record type it extends (a message box's record is a dialog's too), and no
// other.
#include <gtest/gtest.h>

#include <memory>

#include "kit/classes/button.h"
#include "kit/classes/dialog.h"
#include "kit/classes/editbox.h"
#include "kit/classes/listbox.h"
#include "kit/classes/msgbox.h"

namespace {

// A window holding the record given, which the test owns.
struct WindowWith {
    kit::Window window;
    explicit WindowWith(kit::ClassRecord& record) { window.record = kit::ClassRecordPtr(&record); }
    ~WindowWith() { (void)window.record.release(); }
    WindowWith(const WindowWith&) = delete;
    WindowWith& operator=(const WindowWith&) = delete;
};

TEST(ClassRecords, AreFoundByTheirOwnTypeOrOneTheyExtend) {
    kit::MessageBoxRecord box;
    kit::DialogRecord dialog;
    kit::ButtonRecord button;
    kit::ListBoxRecord list;
    WindowWith boxWindow(box), dialogWindow(dialog), buttonWindow(button), listWindow(list);

    EXPECT_EQ(kit::messageBoxRecord(&boxWindow.window), &box);
    EXPECT_EQ(kit::dialogRecord(&boxWindow.window), static_cast<kit::DialogRecord*>(&box));
    EXPECT_EQ(kit::buttonRecord(&boxWindow.window), nullptr);

    EXPECT_EQ(kit::dialogRecord(&dialogWindow.window), &dialog);
    EXPECT_EQ(kit::messageBoxRecord(&dialogWindow.window), nullptr);

    EXPECT_EQ(kit::buttonRecord(&buttonWindow.window), &button);
    EXPECT_EQ(kit::listBoxRecord(&buttonWindow.window), nullptr);
    EXPECT_EQ(kit::dialogRecord(&buttonWindow.window), nullptr);

    const kit::Window& constList = listWindow.window;
    EXPECT_EQ(kit::listBoxRecord(&constList), &list);
    EXPECT_EQ(kit::editBoxRecord(&constList), nullptr);
}

TEST(ClassRecords, NoWindowOrNoRecordHasNone) {
    kit::Window bare;
    EXPECT_EQ(kit::dialogRecord(&bare), nullptr);
    EXPECT_EQ(kit::dialogRecord(static_cast<kit::Window*>(nullptr)), nullptr);
    EXPECT_EQ(kit::messageBoxRecord(static_cast<const kit::Window*>(nullptr)), nullptr);
}

}  // namespace
