#pragma once
// A text field that holds a whole number (an optional sign and digits, in
// the range of int): the text is taken as typed, nothing dropped from it,
// and a text that is no whole number ("3.7", "1e3", "0x10", "abc", an empty
// one) is refused as a whole: the dialog stays open with the text selected.
#include <wx/validate.h>

#include <optional>

class WholeNumberValidator : public wxValidator {
public:
    explicit WholeNumberValidator(int* value) : value_(value) {}

    wxObject* Clone() const override { return new WholeNumberValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

    // The number `text` holds, if it is one.
    static std::optional<int> parse(const wxString& text);

private:
    WholeNumberValidator(const WholeNumberValidator& other);

    wxString text() const;

    int* value_;
};
