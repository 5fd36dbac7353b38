/*
 * Moves a whole number between a wxTextCtrl and the int that value_ points to. parse trims spaces,
 * drops one leading '+', and accepts only text that std::from_chars reads whole as an int.
 * Validate refuses any other text by focusing and selecting the field and ringing the bell.
 */
#include "gui/WholeNumberValidator.h"

#include <wx/textctrl.h>
#include <wx/utils.h>

#include <charconv>
#include <string>

// Copy takes over the base validator's window, so a Clone checks the same field and writes to the
// same int.
WholeNumberValidator::WholeNumberValidator(const WholeNumberValidator& other) : wxValidator(), value_(other.value_) {
    Copy(other);
}

std::optional<int> WholeNumberValidator::parse(const wxString& text) {
    std::string digits = text.Strip(wxString::both).utf8_string();
    // from_chars takes no '+', so one is dropped; "++5" still fails.
    if (!digits.empty() && digits.front() == '+') digits.erase(0, 1);
    if (digits.empty()) return std::nullopt;
    int number = 0;
    const char* end = digits.data() + digits.size();
    const auto [stop, error] = std::from_chars(digits.data(), end, number);
    // "3.7" stops at '.', and "99999999999" reports out of range; both give no number.
    if (error != std::errc() || stop != end) return std::nullopt;
    return number;
}

wxString WholeNumberValidator::text() const {
    const auto* field = dynamic_cast<const wxTextCtrl*>(GetWindow());
    return field != nullptr ? field->GetValue() : wxString();
}

bool WholeNumberValidator::Validate(wxWindow*) {
    if (parse(text())) return true;
    if (auto* field = dynamic_cast<wxTextCtrl*>(GetWindow())) {
        field->SetFocus();
        field->SelectAll();
    }
    wxBell();
    return false;
}

bool WholeNumberValidator::TransferToWindow() {
    auto* field = dynamic_cast<wxTextCtrl*>(GetWindow());
    if (field == nullptr || value_ == nullptr) return false;
    field->ChangeValue(wxString::Format("%d", *value_));
    return true;
}

bool WholeNumberValidator::TransferFromWindow() {
    const std::optional<int> number = parse(text());
    if (!number || value_ == nullptr) return false;
    *value_ = *number;
    return true;
}
