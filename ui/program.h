#pragma once
// The two windows, created in start-up order: the handset window with all its
// controls and its FormCreate, then the hidden About window.

#include "ui/form1.h"
#include "ui/form2.h"

namespace kestrel {

struct Program {
  Program() { Form1.SetAboutWindow(&Form2); }

  Unit1::TForm1 Form1;
  Unit2::TForm2 Form2;
};

}  // namespace kestrel
