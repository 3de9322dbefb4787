#pragma once
// A one-line text field (the promotion-code entry). It holds UTF-8 text, shows a
// placeholder in its own colour while the text is empty, and edits its text from the
// keyboard while it has the focus. Only one field has the focus at a time; the backend
// sends typed text and the delete key to `keyboard()` (Touch.h), which hands them to
// that field, and shows or hides its on-screen keyboard when the focus comes and goes.
//
// Typed text is untrusted: malformed UTF-8 and control characters are dropped, and the
// maximum length (in characters, not bytes) is never exceeded. The return key (a text
// made of one line break) ends the editing: the field loses the focus and tells its
// return callback.
//
// The text is drawn by a bitmap-font label child, centred in the field's box and scaled
// so that a line is the font size high. A tap on the field gives it the focus.
#include <functional>
#include <string>

#include "engine/Node.h"
#include "engine/TextLabel.h"
#include "engine/Touch.h"

namespace eng {

class TextInput : public Node, public TouchHandler, public TextReceiver {
public:
    using Callback = std::function<void(TextInput*)>;

    // `box` is the field's size; `fontFile` a .fnt file (empty: no label until setFont).
    static Ref<TextInput> create(const std::string& placeholder, const std::string& fontFile,
                                 float fontSize, Size box);
    // Anchored at its centre.
    TextInput();
    ~TextInput() override;

    // ---- content ----
    // Replaces the text (cleaned and cut like typed text); the change callback is not run.
    void setText(const std::string& utf8);
    const std::string& text() const { return mText; }
    // Characters in the text.
    size_t length() const;
    void setPlaceholder(const std::string& utf8);
    const std::string& placeholder() const { return mPlaceholder; }
    void setTextColor(Color3 color);
    Color3 textColor() const { return mTextColor; }
    void setPlaceholderColor(Color3 color);
    Color3 placeholderColor() const { return mPlaceholderColor; }
    // Characters; 0 means no limit. A shorter limit cuts the current text.
    void setMaxLength(size_t characters);
    size_t maxLength() const { return mMaxLength; }

    // A secret field (a password) shows one '*' per character, never the text itself.
    void setSecret(bool secret);
    bool secret() const { return mSecret; }

    // What the field shows now.
    bool showsPlaceholder() const { return mText.empty(); }
    const std::string& displayedText() const {
        if (showsPlaceholder()) return mPlaceholder;
        return mSecret ? mMask : mText;
    }
    Color3 displayedColor() const { return showsPlaceholder() ? mPlaceholderColor : mTextColor; }

    // ---- drawing ----
    // Shows the text with this font (through the font store), a line `fontSize` points
    // high. A font that cannot be loaded is logged and the field draws nothing.
    void setFont(const std::string& fontFile, float fontSize);
    void setFont(const Ref<BitmapFont>& font, float fontSize);
    float fontSize() const { return mFontSize; }
    TextLabel* label() const { return mLabel.get(); }
    void setContentSize(Size size) override;

    // ---- focus and editing ----
    // Takes the keyboard from whichever field had it.
    void focus();
    void blur();
    bool isFocused() const;
    // Editing as the keyboard does it; runs the change callback when the text changed.
    void insertText(const std::string& utf8) override;
    void deleteBackward() override;
    void setOnChange(Callback fn) { mOnChange = std::move(fn); }
    void setOnReturn(Callback fn) { mOnReturn = std::move(fn); }

    // ---- touch ----
    void setTouchEnabled(bool enabled) { mTouch.setEnabled(enabled); }
    bool touchEnabled() const { return mTouch.enabled(); }
    // Dialogs give their field the dialog's priority, or the dialog's shade takes the tap.
    void setTouchPriority(int priority) { mTouch.setPriority(priority); }
    int touchPriority() const { return mTouch.priority(); }
    bool touchBegan(const Touch& touch) override;
    // A tap that ends on the field focuses it.
    void touchEnded(const Touch& touch) override;
    Node* touchNode() override { return this; }

    void onEnter() override;
    // A field leaving the stage gives the keyboard up.
    void onExit() override;

private:
    bool contains(Vec2 scenePoint) const;
    void changed();
    void refresh();

    TouchRegistration mTouch{this};
    std::string mText;
    std::string mPlaceholder;
    Color3 mTextColor{0, 0, 0};
    Color3 mPlaceholderColor{166, 166, 166};
    size_t mMaxLength = 0;
    bool mSecret = false;
    std::string mMask;  // what a secret field shows
    float mFontSize = 0;
    Ref<TextLabel> mLabel;
    Callback mOnChange, mOnReturn;
};

}  // namespace eng
