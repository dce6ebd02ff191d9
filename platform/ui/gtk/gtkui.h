// The interface layer's back end on GTK 3: windows, dialogs, message boxes
// and monitors on the desktop's display. The window program installs it
// when it starts; the programs that only print (and the layer's headless
// mode) never load GTK.
#pragma once

#include <string>

// Installs the GTK toolkit into the interface layer (before its first
// window, dialog or headless decision). The display opens when the layer
// first asks whether it runs headless.
void QelInstallGtkUi();

// A button label as the message box's caller writes it ("Re&cover", "&&"
// a plain ampersand) in GTK's mnemonic form ("Re_cover"; a plain '_' is
// doubled).
std::string QelGtkMnemonicLabel(const std::string& label);
