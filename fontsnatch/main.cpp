#include "fontsnatch/capture.h"
#include "pc/pc.h"

int main() {
  pc::UseInteractiveBackend();
  return pc::Run(fontsnatch::RunCapture);
}
