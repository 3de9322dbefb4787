/*
 * Keeps a UTF-8 text that the keyboard edits and shows it through a child label. Typed, assigned
 * and placeholder text all pass through appendClean, so the stored strings hold only well-formed
 * printable characters, which counting and erasing by character rely on. A touch that ends inside
 * the box takes the keyboard focus, and leaving the stage gives it up. Setters end in refresh(),
 * which brings the label up to date, while edits go through changed(), which also calls the
 * listener.
 */
#include "engine/TextInput.h"

#include <limits>

namespace eng {
namespace {

// Reads one well-formed UTF-8 character at `i`; returns its byte length, 0 when the bytes
// there are malformed (overlong forms, surrogates and values past U+10FFFF included).
size_t readUtf8(const std::string& s, size_t i, uint32_t& cp) {
    const auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    const uint8_t c = b(i);
    size_t n = 0;
    uint32_t min = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // C0 AF would decode to 0x2F, below the two-byte minimum of 0x80, so it is refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

bool printable(uint32_t cp) {
    // Line breaks and tabs are control characters too, so they vanish from longer inserted text.
    return cp >= 0x20 && cp != 0x7F && !(cp >= 0x80 && cp < 0xA0);
}

size_t countCharacters(const std::string& s) {
    size_t n = 0;
    // Counts the bytes that start a character, which is exact only for well-formed text: 61 C3 A9
    // counts as 2.
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// Appends the well-formed printable characters of `in` to `out`, at most `room` of them.
void appendClean(std::string& out, const std::string& in, size_t room) {
    for (size_t i = 0; i < in.size() && room > 0;) {
        uint32_t cp = 0;
        const size_t n = readUtf8(in, i, cp);
        if (n == 0) {
            ++i;  // a stray byte is dropped, the rest still read
            continue;
        }
        if (printable(cp)) {
            out.append(in, i, n);
            // Only kept characters use up room; dropped ones cost nothing.
            --room;
        }
        i += n;
    }
}

bool isReturnKey(const std::string& s) {
    return s == "\n" || s == "\r" || s == "\r\n";
}

}  // namespace

// ---- field ----

Ref<TextInput> TextInput::create(const std::string& placeholder, const std::string& fontFile,
                                 float fontSize, Size box) {
    auto field = make<TextInput>();
    field->setContentSize(box);
    field->setPlaceholder(placeholder);
    if (!fontFile.empty()) field->setFont(fontFile, fontSize);
    return field;
}

TextInput::TextInput() {
    setAnchor({0.5f, 0.5f});
}

TextInput::~TextInput() {
    keyboard().clearFocus(this);
}

size_t TextInput::length() const {
    return countCharacters(mText);
}

void TextInput::setText(const std::string& utf8) {
    // Built aside: `utf8` may be the current text itself.
    std::string clean;
    // A maximum of 0 means no limit.
    appendClean(clean, utf8, mMaxLength ? mMaxLength : std::numeric_limits<size_t>::max());
    mText = std::move(clean);
    refresh();
}

void TextInput::setPlaceholder(const std::string& utf8) {
    std::string clean;
    appendClean(clean, utf8, std::numeric_limits<size_t>::max());
    mPlaceholder = std::move(clean);
    refresh();
}

void TextInput::setTextColor(Color3 color) {
    mTextColor = color;
    refresh();
}

void TextInput::setPlaceholderColor(Color3 color) {
    mPlaceholderColor = color;
    refresh();
}

void TextInput::setMaxLength(size_t characters) {
    mMaxLength = characters;
    // Setting the text again cuts it to the first mMaxLength characters; mOnChange is not called.
    if (mMaxLength && length() > mMaxLength) setText(mText);
}

void TextInput::changed() {
    refresh();
    if (!mOnChange) return;
    const Callback fn = mOnChange;  // the callback may replace itself or drop the field
    // The field may be gone once this returns, so callers make changed() their last step.
    fn(this);
}

void TextInput::insertText(const std::string& utf8) {
    if (isReturnKey(utf8)) {
        // Keeps the field alive through blur() and the callback. A field with no references gets
        // none here, since releasing a first one could destroy it.
        const Ref<TextInput> keep(refCount() > 0 ? this : nullptr);
        // Focus goes before the callback runs, so a callback that focuses a field again is not
        // undone.
        blur();
        if (mOnReturn) {
            const Callback fn = mOnReturn;
            fn(this);
        }
        return;
    }
    const size_t before = mText.size();
    // The comparison keeps the unsigned subtraction from wrapping; a limit of 10 with 8 characters
    // held leaves 2.
    const size_t room = mMaxLength ? (mMaxLength > length() ? mMaxLength - length() : 0)
                                   : std::numeric_limits<size_t>::max();
    appendClean(mText, utf8, room);
    if (mText.size() != before) changed();
}

void TextInput::deleteBackward() {
    if (mText.empty()) return;
    // Steps back to the character's first byte, so 61 C3 A9 is erased from index 1, leaving 61.
    size_t end = mText.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(mText[end]) & 0xC0) == 0x80) --end;
    mText.erase(end);
    changed();
}

// ---- drawing ----

void TextInput::setFont(const std::string& fontFile, float fontSize) {
    setFont(FontStore::get().load(fontFile), fontSize);
}

void TextInput::setFont(const Ref<BitmapFont>& font, float fontSize) {
    mFontSize = fontSize;
    if (mLabel) removeChild(mLabel.get(), true);
    mLabel = TextLabel::create(displayedText(), font, 0, TextAlign::Center);
    // Without a label the field still holds and edits its text; refresh() then skips the drawing
    // part.
    if (!mLabel) return;
    mLabel->setAnchor({0.5f, 0.5f});
    addChild(mLabel);
    refresh();
}

void TextInput::setContentSize(Size size) {
    Node::setContentSize(size);
    refresh();
}

void TextInput::setSecret(bool secret) {
    mSecret = secret;
    refresh();
}

void TextInput::refresh() {
    // One star per character, not per byte, updated even while there is no label.
    if (mSecret) mMask.assign(length(), '*');
    if (!mLabel) return;
    mLabel->setText(displayedText());
    mLabel->setColor(displayedColor());
    const Size box = contentSize();
    mLabel->setPosition(box.width * 0.5f, box.height * 0.5f);
    // The scale brings the average line to mFontSize: 2 lines, 80 high, at size 20 give 20 * 2 /
    // 80 = 0.5.
    const int lines = mLabel->lineCount();
    const float height = mLabel->contentSize().height;
    // An empty text has no lines to measure; the last scale stays.
    if (lines > 0 && height > 0 && mFontSize > 0) mLabel->setScale(mFontSize * lines / height);
}

// ---- focus ----

void TextInput::focus() {
    keyboard().setFocus(this);
}

void TextInput::blur() {
    keyboard().clearFocus(this);
}

bool TextInput::isFocused() const {
    return keyboard().focused() == this;
}

// ---- touch ----

bool TextInput::contains(Vec2 scenePoint) const {
    const Size s = contentSize();
    return Rect(0, 0, s.width, s.height).contains(convertToNodeSpace(scenePoint));
}

bool TextInput::touchBegan(const Touch& touch) {
    return contains(touch.location);
}

void TextInput::touchEnded(const Touch& touch) {
    // A touch that slid out of the box before lifting does not take focus.
    if (contains(touch.location)) focus();
}

void TextInput::onEnter() {
    mTouch.setOnStage(true);
    Node::onEnter();
}

void TextInput::onExit() {
    blur();
    mTouch.setOnStage(false);
    Node::onExit();
}

}  // namespace eng
