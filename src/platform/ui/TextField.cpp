#include "platform/ui/TextField.h"

#include "platform/text/Utf8.h"

namespace crisp {

void TextField::SetTextWithoutNotify(const std::string& value) {
    text_.clear();
    caret_ = 0;
    Type(value);
    before_ = text_;
    Show();
}

void TextField::Focus() {
    if (focused_)
        return;
    TextFocus& focus = world().System<TextFocus>();
    if (TextField* other = focus.field(); other && other != this)
        other->Commit();
    focus.field_ = this;
    focused_ = true;
    before_ = text_;
    caret_ = text_.size();
    Show();
}

void TextField::Commit() {
    if (!focused_)
        return;
    EndEditing();
    before_ = text_;
    OnCommit.Raise(text_);
}

void TextField::Cancel() {
    if (!focused_)
        return;
    text_ = before_;
    caret_ = text_.size();
    EndEditing();
    OnCancel.Raise();
}

void TextField::EndEditing() {
    focused_ = false;
    TextFocus& focus = world().System<TextFocus>();
    if (focus.field() == this)
        focus.field_ = nullptr;
    Show();
}

void TextField::Type(std::string_view typed) {
    const std::size_t room = maxLength > 0 ? static_cast<std::size_t>(maxLength) : 0;
    std::size_t count = utf8::Count(text_);
    std::string add;
    for (std::size_t i = 0; i < typed.size() && count < room;) {
        std::uint32_t codePoint = 0;
        const std::size_t length = utf8::SequenceAt(typed, i, &codePoint);
        if (length == 0) {
            ++i;  // not a character: dropped
            continue;
        }
        if (!utf8::IsControl(codePoint)) {
            add.append(typed.substr(i, length));
            ++count;
        }
        i += length;
    }
    text_.insert(caret_, add);
    caret_ += add.size();
    Show();
}

void TextField::Edit(TextEdit key) {
    switch (key) {
        case TextEdit::Backspace:
            if (caret_ > 0) {
                const std::size_t from = utf8::Previous(text_, caret_);
                text_.erase(from, caret_ - from);
                caret_ = from;
            }
            break;
        case TextEdit::Delete:
            text_.erase(caret_, utf8::Next(text_, caret_) - caret_);
            break;
        case TextEdit::Left:
            caret_ = utf8::Previous(text_, caret_);
            break;
        case TextEdit::Right:
            caret_ = utf8::Next(text_, caret_);
            break;
        case TextEdit::Home:
            caret_ = 0;
            break;
        case TextEdit::End:
            caret_ = text_.size();
            break;
        case TextEdit::Commit:
            Commit();
            return;
        case TextEdit::Cancel:
            Cancel();
            return;
    }
    Show();
}

void TextField::OnDisable() {
    PointerTarget::OnDisable();
    Cancel();  // a field that goes away while edited keeps what it had
}

void TextField::OnDestroy() {
    TextFocus& focus = world().System<TextFocus>();
    if (focus.field() == this)
        focus.field_ = nullptr;
}

void TextField::PointerUp(const PointerEvent&, bool inside) {
    if (inside && interactable)
        Focus();
}

void TextField::Show() {
    if (Object* p = placeholder.get())
        p->SetActive(!focused_ && text_.empty());
    if (Object* mark = editingMark.get())
        mark->SetActive(focused_);
    Text* shown = textComponent.get();
    if (!shown)
        return;
    std::string line = text_;
    std::size_t caret = caret_;
    if (focused_)
        line.insert(caret, CARET);
    if (visibleCharacters > 0 && utf8::Count(line) > static_cast<std::size_t>(visibleCharacters)) {
        // A window of the line that holds the caret, as far right as the caret needs it;
        // an ellipsis marks each cut side.
        const std::size_t window = static_cast<std::size_t>(visibleCharacters);
        const std::size_t caretAt = utf8::Count(std::string_view(line).substr(0, caret));
        const std::size_t total = utf8::Count(line);
        std::size_t first = caretAt + 1 > window ? caretAt + 1 - window : 0;
        if (first + window > total)
            first = total - window;
        const std::size_t from = utf8::Advance(line, 0, first);
        const std::size_t to = utf8::Advance(line, from, window);
        line = (from > 0 ? "\u2026" : "") + line.substr(from, to - from) + (to < line.size() ? "\u2026" : "");
    }
    shown->SetText(std::move(line));
}

}  // namespace crisp
