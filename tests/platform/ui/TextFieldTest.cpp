// A text field edits by characters, not bytes; it takes the keyboard on a click, gives it up
// on Enter, Escape or a press elsewhere, and while it has it the typed text is its alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "platform/input/TapControl.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextField.h"
#include "support/TestWorld.h"

namespace crisp {
namespace {

class TextFieldTest : public test::TestWorld {
protected:
    Object& canvas = world->CreateObject("Canvas");
    Object& box = world->CreateObject("Field", &canvas);
    Object& hint = world->CreateObject("Hint", &box);
    Object& ring = world->CreateObject("Ring", &box);
    Text& shown = world->CreateObject("Text", &box).AddComponent<Text>();
    TextField* field = nullptr;
    std::vector<std::string> heard;

    TextFieldTest() {
        canvas.AddComponent<Canvas>();
        box.AddComponent<RectTransform>(glm::vec2(0.0f), glm::vec2(400.0f, 100.0f), glm::vec2(100.0f, 100.0f));
        field = &box.AddComponent<TextField>();
        field->textComponent = &shown;
        field->placeholder = &hint;
        field->editingMark = &ring;
        field->OnCommit.Add(this, [this](const std::string& t) { heard.push_back("commit " + t); });
        field->OnCancel.Add(this, [this] { heard.push_back("cancel"); });
        TapControl& tap = world->CreateObject("Tap").AddComponent<TapControl>();
        tap.OnTap.Add(this, [this] { heard.push_back("tap"); });
        Frames(1);
    }
    // A field still being edited cancels as the world goes: while `heard` is there to hear it.
    ~TextFieldTest() override { box.SetActive(false); }
    void Press(glm::vec2 p) {
        Input::PressAt(*world, p);
        Frames(1);
    }
    void ClickField() { Press({300.0f, 150.0f}); }
};

TEST_F(TextFieldTest, EditsWholeCharactersAtTheCaret) {
    field->maxLength = 6;
    struct Step {
        const char* name;
        const char* type;  // typed, or nullptr for the key
        TextEdit key;
        const char* text;
        std::size_t caret;
    };
    const Step steps[] = {
        {"typed", "ab", TextEdit::End, "ab", 2},
        {"two-byte and four-byte characters", "\u00e9\U0001F35E", TextEdit::End, "ab\u00e9\U0001F35E", 8},
        {"backspace takes the whole last character", nullptr, TextEdit::Backspace, "ab\u00e9", 4},
        {"left steps over a two-byte character", nullptr, TextEdit::Left, "ab\u00e9", 2},
        {"typing goes in at the caret", "X", TextEdit::End, "abX\u00e9", 3},
        {"delete takes the character after the caret", nullptr, TextEdit::Delete, "abX", 3},
        {"home", nullptr, TextEdit::Home, "abX", 0},
        {"backspace at the start does nothing", nullptr, TextEdit::Backspace, "abX", 0},
        {"control characters are dropped", "\n\t\x7f\u0085\u2028\u202e\u2066", TextEdit::End, "abX", 0},
        {"overlong, surrogate and out-of-range forms are dropped whole",
         "\xC0\xAF\xE0\x80\xAF\xED\xA0\x80\xF4\x90\x80\x80\xF5\x80\x80\x80", TextEdit::End, "abX", 0},
        {"past the longest, the rest is cut", "1234", TextEdit::End, "123abX", 3},
        {"a broken sequence is dropped, not half kept", "\xc3", TextEdit::End, "123abX", 3},
        {"end", nullptr, TextEdit::End, "123abX", 6},
        {"delete at the end does nothing", nullptr, TextEdit::Delete, "123abX", 6},
        {"right at the end stays", nullptr, TextEdit::Right, "123abX", 6},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.type)
            field->Type(s.type);
        else
            field->Edit(s.key);
        EXPECT_EQ(field->text(), s.text);
        EXPECT_EQ(field->caret(), s.caret);
    }
    EXPECT_TRUE(heard.empty());
}

TEST_F(TextFieldTest, AClickTakesTheKeyboardAndEnterCommitsWhatWasTyped) {
    EXPECT_TRUE(hint.activeSelf());
    EXPECT_FALSE(ring.activeSelf());
    Input::TypeText(*world, "lost");  // no field has the keyboard yet
    Frames(1);
    EXPECT_EQ(field->text(), "");
    EXPECT_FALSE(Input::TextFocused(*world));

    ClickField();
    EXPECT_TRUE(field->focused());
    EXPECT_TRUE(Input::TextFocused(*world));
    EXPECT_FALSE(hint.activeSelf());
    EXPECT_TRUE(ring.activeSelf());
    EXPECT_EQ(shown.text, TextField::CARET);
    Input::TypeText(*world, "hosx");
    Input::EditText(*world, TextEdit::Backspace);
    Input::TypeText(*world, "t");
    Frames(1);
    EXPECT_EQ(shown.text, std::string("host") + TextField::CARET);
    Input::EditText(*world, TextEdit::Commit);
    Frames(1);
    // The click was the field's: the scene behind it was never tapped.
    EXPECT_EQ(heard, (std::vector<std::string>{"commit host"}));
    EXPECT_FALSE(Input::TextFocused(*world));
    EXPECT_FALSE(ring.activeSelf());
    EXPECT_EQ(shown.text, "host");
}

TEST_F(TextFieldTest, EscapeAndDisablingPutBackTheTextFromBefore) {
    field->SetTextWithoutNotify("kept");
    ClickField();
    Input::EditText(*world, TextEdit::Backspace);
    Input::TypeText(*world, "!");
    Input::EditText(*world, TextEdit::Cancel);
    Frames(1);
    EXPECT_EQ(field->text(), "kept");
    EXPECT_EQ(heard, (std::vector<std::string>{"cancel"}));
    EXPECT_FALSE(Input::TextFocused(*world));

    heard.clear();
    ClickField();
    field->Type("??");
    box.SetActive(false);  // the card closes while the field is being edited
    EXPECT_EQ(field->text(), "kept");
    EXPECT_FALSE(Input::TextFocused(*world));
    EXPECT_EQ(heard, (std::vector<std::string>{"cancel"}));
}

TEST_F(TextFieldTest, APressElsewhereCommitsAndStillReachesWhatItPressed) {
    Object& other = world->CreateObject("Other", &canvas);
    other.AddComponent<RectTransform>(glm::vec2(0.0f), glm::vec2(100.0f, 100.0f), glm::vec2(700.0f, 100.0f));
    other.AddComponent<Button>().OnClick.Add(this, [this] { heard.push_back("other"); });

    ClickField();
    Input::TypeText(*world, "a");
    Frames(1);
    Press({750.0f, 150.0f});
    EXPECT_EQ(heard, (std::vector<std::string>{"commit a", "other"}));
    EXPECT_FALSE(field->focused());

    // A press on the field it is editing does not end the editing.
    heard.clear();
    ClickField();
    ClickField();
    EXPECT_TRUE(field->focused());
    EXPECT_TRUE(heard.empty());
}

TEST_F(TextFieldTest, ALongTextShowsTheWindowAroundTheCaret) {
    field->visibleCharacters = 5;
    field->SetTextWithoutNotify("abcdefghij");
    EXPECT_EQ(shown.text, "\u2026fghij");  // not edited: the end, where the caret rests
    ClickField();
    EXPECT_EQ(shown.text, "\u2026ghij|");
    field->Edit(TextEdit::Home);
    EXPECT_EQ(shown.text, "|abcd\u2026");
    for (int i = 0; i < 6; ++i) field->Edit(TextEdit::Right);
    EXPECT_EQ(shown.text, "\u2026cdef|\u2026");
}

}  // namespace
}  // namespace crisp
