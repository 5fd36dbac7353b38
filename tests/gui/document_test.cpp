// The example of examples/protease opened in the application through the
// configuration document, its questions answered in message boxes that the
// test answers. The copy prepares quickly (few relaxation sweeps, no
// velmesh surface) and holds a trajectory written for it: 12 frames of its
// 32 instances, the first protease's dock point in contact at frame 5.
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/msgdlg.h>
#include <wx/textctrl.h>
#include <wx/slider.h>
#include <wx/testing.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "gui/CFramesDlg.h"
#include "gui/CSetFrameDialog.h"
#include "gui/CShowDlgBar.h"
#include "gui/CShowView.h"
#include "gui/ConfigDocument.h"
#include "gui/Ids.h"
#include "gui/support/AppFixture.h"
#include "gui/support/ExampleCopy.h"
#include "visualization/support/Scenes.h"

namespace {

using namespace gui_testing;
using visualization_testing::TestFrame;
namespace fs = std::filesystem;

// A message box of the document: its text and caption kept, answered with
// `answer`.
class AnswerBox : public wxExpectModalBase<wxMessageDialog> {
public:
    // `answer` becomes the dialog's result. The message and caption are written through pointers
    // that the caller owns.
    AnswerBox(int answer, wxString* message, wxString* caption)
        : answer_(answer), message_(message), caption_(caption) {}

protected:
    int OnInvoked(wxMessageDialog* box) const override {
        *message_ = box->GetMessage();
        *caption_ = box->GetTitle();
        return answer_;
    }

private:
    int answer_;
    wxString* message_;
    wxString* caption_;
};

class EnterNumber : public wxExpectModalBase<CSetFrameDialog> {
public:
    explicit EnterNumber(const char* text) : text_(text) {}

protected:
    int OnInvoked(CSetFrameDialog* dialog) const override {
        // ChangeValue puts the text in without raising a change event. The dialog then ends with
        // OK only if validation and the transfer both succeed, and with cancel otherwise.
        dialog->number_text()->ChangeValue(text_);
        return dialog->Validate() && dialog->TransferDataFromWindow() ? wxID_OK : wxID_CANCEL;
    }

private:
    wxString text_;
};

// The document's questions in message boxes: the buttons and default
// button each asks for, and the answer each button gives.
class AnswerWith : public wxExpectModalBase<wxMessageDialog> {
public:
    // `style` receives the box's style flags, which show its buttons and its default.
    AnswerWith(int answer, long* style) : answer_(answer), style_(style) {}

protected:
    int OnInvoked(wxMessageDialog* box) const override {
        *style_ = box->GetMessageDialogStyle();
        return answer_;
    }

private:
    int answer_;
    long* style_;
};

// Each case gives the buttons asked for, the default answer, the button pressed, the button bits
// expected, whether wxNO_DEFAULT is expected and the answer expected. In these cases wxNO_DEFAULT
// appears only for yes/no/cancel with No as default.
TEST(DocumentQuestions, MessageBoxesGiveTheAnswersOfTheirButtons) {
    const struct {
        QuestionButtons buttons;
        Answer default_answer;
        int pressed;
        long buttons_style;
        bool no_default;
        Answer answer;
    } cases[] = {
        {QuestionButtons::ok, Answer::ok, wxID_OK, wxOK, false, Answer::ok},
        {QuestionButtons::yes_no, Answer::yes, wxID_YES, wxYES_NO, false, Answer::yes},
        {QuestionButtons::yes_no, Answer::yes, wxID_NO, wxYES_NO, false, Answer::no},
        {QuestionButtons::yes_no_cancel, Answer::no, wxID_NO, wxYES_NO | wxCANCEL, true, Answer::no},
        {QuestionButtons::yes_no_cancel, Answer::no, wxID_CANCEL, wxYES_NO | wxCANCEL, true, Answer::cancel},
        {QuestionButtons::yes_no_cancel, Answer::no, wxID_YES, wxYES_NO | wxCANCEL, true, Answer::yes},
    };
    for (const auto& c : cases) {
        long style = 0;
        // The answer starts as ok, so only the value the box returns decides it.
        Answer answer = Answer::ok;
        wxTEST_DIALOG(answer = ask_in_message_box({"message", "Load file", c.buttons, c.default_answer}),
                      AnswerWith(c.pressed, &style));
        EXPECT_EQ(c.answer, answer) << c.pressed;
        // The style is masked to the button bits, so icon and other flags play no part.
        EXPECT_EQ(c.buttons_style, style & (wxOK | wxYES_NO | wxCANCEL)) << c.pressed;
        EXPECT_EQ(c.no_default, (style & wxNO_DEFAULT) != 0) << c.pressed;
    }
}

// While a close waits for its calculation the window thread keeps serving
// events (a posted call runs, and ends the wait here).
TEST(DocumentWait, EventsAreServedWhileTheCloseWaits) {
    bool served = false;
    // The posted call is what ends the wait below; without event serving it would never run.
    wxTheApp->CallAfter([&] { served = true; });
    serve_windows_until([&] { return served; });
    EXPECT_TRUE(served);
}

class ExampleInTheViewer : public AppFixture {};

TEST_F(ExampleInTheViewer, NoPlaysTheTrajectoryBack) {
    const std::string config = example_copy(folders.work().path() / "protease");
    // The opener builds real configuration documents from the copied example.
    start({}, config_document_opener());

    wxString message;
    wxString caption;
    ShowDocument* document = nullptr;
    // Answering No to a new calculation opens the stored trajectory for playback.
    wxTEST_DIALOG(document = app->open(config), AnswerBox(wxID_NO, &message, &caption));
    ASSERT_NE(nullptr, document);
    EXPECT_EQ("Already calculated trajectory found!\n\nDo you wish to start new calculation?", message);
    EXPECT_EQ("Load file", caption);
    EXPECT_EQ(std::to_string(example_frames), frame().dialog_bar().frames_total().utf8_string());
    ASSERT_EQ(2u, frame().dialog_bar().types()->GetCount());
    EXPECT_EQ("surface", frame().dialog_bar().types()->GetString(0));
    EXPECT_EQ("cells", frame().dialog_bar().types()->GetString(1));
    // The history holds the canonical path of the configuration.
    EXPECT_EQ(fs::canonical(config).string(), app->recent_files().GetHistoryFile(0).utf8_string());

    CShowView& view = *frame().active_view();
    const auto frame_now = [&] { return view.scene_view().playback().frame(); };
    // The view must be on screen and wider than 50 pixels before playback is started.
    ASSERT_TRUE(pump_until([&] { return view.IsShownOnScreen() && view.GetClientSize().x > 50; }));
    frame().run_command(ids::start);
    // Playing stops by itself, since stop on dock is on when the bar starts.
    ASSERT_TRUE(pump_until([&] { return !view.scene_view().playback().playing(); }));
    EXPECT_EQ(dock_frame, frame_now());  // "Stop on dock"

    frame().run_command(ids::next_frame);
    EXPECT_EQ(dock_frame + 1, frame_now());
    frame().run_command(ids::previous_frame);
    frame().run_command(ids::previous_frame);
    // One step forward and two steps back leave the view one frame before the dock frame.
    EXPECT_EQ(dock_frame - 1, frame_now());
    frame().run_command(ids::first_frame);
    EXPECT_EQ(0, frame_now());
    wxTEST_DIALOG(frame().run_command(ids::go_to_frame), EnterNumber("9"));
    // The dialog takes numbers counted from one: "9" shows frame index 8.
    EXPECT_EQ(8, frame_now());
    wxTEST_DIALOG(frame().run_command(ids::go_to_frame), EnterNumber("40"));
    // "40" is past the end, so the view lands on the last frame.
    EXPECT_EQ(example_frames - 1, frame_now());

    wxSlider* slider = view.frames_dialog()->slider();
    // SetValue raises no event, so the slider's event is built and processed by hand.
    slider->SetValue(7);
    wxCommandEvent moved(wxEVT_SLIDER, slider->GetId());
    moved.SetEventObject(slider);
    slider->ProcessWindowEvent(moved);
    pump();
    // The slider also counts from one: position 7 shows frame index 6, and the text reads "7".
    EXPECT_EQ(6, frame_now());
    EXPECT_EQ("7", view.frames_dialog()->text());

    app->close_document(*document);
    EXPECT_TRUE(app->documents().empty());
}

TEST_F(ExampleInTheViewer, NoToStartingACalculationOpensNothing) {
    const std::string config = example_copy(folders.work().path() / "protease");
    // Without a trajectory file, the document asks whether to start a calculation instead.
    fs::remove(folders.work().path() / "protease/out/trajectory.bin");
    start({}, config_document_opener());
    wxString message;
    wxString caption;
    ShowDocument* document = nullptr;
    wxTEST_DIALOG(document = app->open(config), AnswerBox(wxID_NO, &message, &caption));
    // Answering No opens nothing and leaves no trace behind.
    EXPECT_EQ(nullptr, document);
    EXPECT_EQ("No trajectory found!\n\nStart calculation?", message);
    EXPECT_TRUE(app->documents().empty());
    EXPECT_EQ(0u, app->recent_files().GetCount());
    EXPECT_TRUE(frame().views().empty());
}

TEST_F(ExampleInTheViewer, ClosingDuringTheCalculationWaitsAndRefusesAnotherOpenOrClose) {
    const std::string config = example_copy(folders.work().path() / "protease");
    fs::remove(folders.work().path() / "protease/out/trajectory.bin");
    start({}, config_document_opener());
    wxString message;
    wxString caption;
    ShowDocument* document = nullptr;
    // Answering Yes starts the calculation, so the document is still calculating when it is
    // closed.
    wxTEST_DIALOG(document = app->open(config), AnswerBox(wxID_YES, &message, &caption));
    ASSERT_NE(nullptr, document);
    auto& calculating = dynamic_cast<ConfigDocument&>(*document).document();
    EXPECT_TRUE(calculating.calculating());

    // Asked for while the close waits: both refused.
    bool asked = false;
    // The variable starts at the document, so null afterwards proves that the open ran and was
    // refused.
    ShowDocument* opened_meanwhile = document;
    // The posted call runs while the close below waits. It tries a second open and a second close,
    // and both must be refused.
    wxTheApp->CallAfter([&] {
        asked = true;
        opened_meanwhile = app->open(config);
        app->close_document(*document);
    });
    // This close waits for the calculation while serving events, which is when the posted call
    // runs.
    app->close_document(*document);
    EXPECT_TRUE(asked);
    EXPECT_EQ(nullptr, opened_meanwhile);
    EXPECT_TRUE(app->documents().empty());
    EXPECT_TRUE(frame().views().empty());
}

}  // namespace
