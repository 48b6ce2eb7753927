#include "graphdemo/demo.h"
#include "pc/pc.h"

int main() {
  pc::UseInteractiveBackend();
  return pc::Run(demo::RunDemo);
}
