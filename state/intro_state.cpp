/*
 * Holds the shared record and resets it by assigning a value-initialised one.
 */
#include "state/intro_state.h"

IntroState intro;

void zeroIntroState() {
  intro = IntroState{};
}
