// vzelmar, the desktop viewer (CShowApp.h).
#include "gui/CShowApp.h"

wxIMPLEMENT_APP(CShowApp);
