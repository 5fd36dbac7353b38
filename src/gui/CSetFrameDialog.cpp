/*
 * A modal dialog that asks for one frame number: its text field's validator is given the address
 * of frame_number_, where the entered value is kept. The standard sizer supplies the OK and Cancel
 * buttons.
 */
#include "gui/CSetFrameDialog.h"

#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "gui/Ids.h"
#include "gui/WholeNumberValidator.h"

CSetFrameDialog::CSetFrameDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString::FromUTF8("Установить кадр")),
      number_(new wxTextCtrl(this, ids::frame_number, "", wxDefaultPosition, wxDefaultSize, 0,
                             WholeNumberValidator(&frame_number_))) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_ANY, wxString::FromUTF8("Номер кадра")),
             wxSizerFlags().Centre().Border(wxRIGHT, 8));
    row->Add(number_, wxSizerFlags(1));
    sizer->Add(row, wxSizerFlags().Expand().Border(wxALL, 10));
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL, 10));
    SetSizerAndFit(sizer);
    // Focus goes to the number field, so a number can be typed as soon as the dialog opens.
    number_->SetFocus();
}
