// Long decodes hand their thread back to its host now and then: where the
// program shares one thread with a page (the web build), the page answers
// its visitor while a large or hostile file decodes.
#pragma once

namespace decode {

// Called between small steps of a decode (a request of PCM, a row or a
// band of a picture); it decides itself whether it is time to hand over.
using WorkTurn = void (*)();

// Null, the default, hands nothing over.
inline WorkTurn workTurn = nullptr;

inline void setWorkTurn(WorkTurn turn) {
  workTurn = turn;
}

inline void takeWorkTurn() {
  if (workTurn) workTurn();
}

}  // namespace decode
