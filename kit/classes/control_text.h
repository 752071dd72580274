#pragma once
// The text of a text line or a button. Most keep their dialog table's text
// for their whole life, and that table outlives them (each control points
// at its entry in it): such a text is seen where it stands, so a dialog
// copies no text when it opens. A text the program sets is kept as a copy.
#include <string>
#include <string_view>

namespace kit {

class ControlText {
public:
    ControlText() = default;
    // It may see its own copy: neither copied nor moved.
    ControlText(const ControlText&) = delete;
    ControlText& operator=(const ControlText&) = delete;

    // A text that outlives the control.
    void showLasting(const char* text) {
        view_ = text ? text : "";
        owned_.clear();
    }
    ControlText& operator=(std::string_view text) {
        owned_.assign(text.data(), text.size());
        view_ = owned_;
        return *this;
    }
    operator std::string_view() const { return view_; }

private:
    std::string owned_;
    std::string_view view_;
};

}  // namespace kit
