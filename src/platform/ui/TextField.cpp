#include "platform/ui/TextField.h"

namespace crisp {

namespace {

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length in bytes of the character that starts with `lead`; 0 for a byte no character starts with.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return lead >= 0xC2 ? 2 : 0;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return lead <= 0xF4 ? 4 : 0;
    return 0;
}

std::size_t Characters(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += Continuation(c) ? 0 : 1;
    return n;
}

std::size_t PreviousCharacter(const std::string& s, std::size_t at) {
    if (at == 0)
        return 0;
    --at;
    while (at > 0 && Continuation(static_cast<unsigned char>(s[at]))) --at;
    return at;
}

std::size_t NextCharacter(const std::string& s, std::size_t at) {
    if (at >= s.size())
        return s.size();
    ++at;
    while (at < s.size() && Continuation(static_cast<unsigned char>(s[at]))) ++at;
    return at;
}

// The byte offset `count` characters after `from` (or the end).
std::size_t Advance(const std::string& s, std::size_t from, std::size_t count) {
    for (std::size_t i = 0; i < count && from < s.size(); ++i) from = NextCharacter(s, from);
    return from;
}

}  // namespace

void TextField::SetTextWithoutNotify(std::string value) {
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

void TextField::Type(std::string_view utf8) {
    const std::size_t room = maxLength > 0 ? static_cast<std::size_t>(maxLength) : 0;
    std::size_t count = Characters(text_);
    std::string add;
    for (std::size_t i = 0; i < utf8.size() && count < room;) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = SequenceLength(lead);
        bool whole = length > 0 && i + length <= utf8.size();
        for (std::size_t k = 1; whole && k < length; ++k) whole = Continuation(static_cast<unsigned char>(utf8[i + k]));
        if (!whole) {
            ++i;  // not a character: dropped
            continue;
        }
        if (length > 1 || (lead >= 0x20 && lead != 0x7F)) {
            add.append(utf8.substr(i, length));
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
                const std::size_t from = PreviousCharacter(text_, caret_);
                text_.erase(from, caret_ - from);
                caret_ = from;
            }
            break;
        case TextEdit::Delete:
            text_.erase(caret_, NextCharacter(text_, caret_) - caret_);
            break;
        case TextEdit::Left:
            caret_ = PreviousCharacter(text_, caret_);
            break;
        case TextEdit::Right:
            caret_ = NextCharacter(text_, caret_);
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
    if (visibleCharacters > 0 && Characters(line) > static_cast<std::size_t>(visibleCharacters)) {
        // A window of the line that holds the caret, as far right as the caret needs it;
        // an ellipsis marks each cut side.
        const std::size_t window = static_cast<std::size_t>(visibleCharacters);
        const std::size_t caretAt = Characters(std::string_view(line).substr(0, caret));
        const std::size_t total = Characters(line);
        std::size_t first = caretAt + 1 > window ? caretAt + 1 - window : 0;
        if (first + window > total)
            first = total - window;
        const std::size_t from = Advance(line, 0, first);
        const std::size_t to = Advance(line, from, window);
        line = (from > 0 ? "\u2026" : "") + line.substr(from, to - from) + (to < line.size() ? "\u2026" : "");
    }
    shown->SetText(std::move(line));
}

}  // namespace crisp
