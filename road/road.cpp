/*
 * Sets the starting layout of the road's lines and changes their coordinates in place.
 * InitSceneLines has to run before the relative moves, which add to whatever is stored. Frame
 * copies the current lines, so later moves do not alter a frame already taken.
 */
#include "road/road.h"

#include "race/numbers.h"

namespace Unit1 {

void Road::InitSceneLines() {
  Horizon.Init(-500, -20, -450, 500, -20, -450);
  Left_Edge.Init(-25, -20, -450, -25, -20, 450);
  Right_Edge.Init(175, -20, -450, 175, -20, 450);
  Centre_Line.Init(75, -20, -450, 75, -20, 450);
  Finish_Line.Init(-25, -20, -450, 175, -20, -450);
  Start_Line.Init(-25, -20, 350, 175, -20, 350);
}

RoadFrame Road::Frame(const TLine3D& last) const {
  return {Horizon, Left_Edge, Right_Edge, Centre_Line, last};
}

void Road::ShiftRoad(double dx) {
  // The horizon has no sideways extent that could show the move.
  for (TLine3D* line : {&Left_Edge, &Right_Edge, &Centre_Line, &Finish_Line, &Start_Line}) {
    line->X1 = Stored(Ext(line->X1) + dx);
    line->X2 = Stored(Ext(line->X2) + dx);
  }
}

void Road::AdvanceStartLine(double dist) {
  const Extended step = Trunc(Ext(dist) * 5);
  Start_Line.Z1 = Stored(Ext(Start_Line.Z1) + step);
  Start_Line.Z2 = Stored(Ext(Start_Line.Z2) + step);
}

void Road::PlaceFinishLine(double dist) {
  // At 1900 this gives -450, the horizon's depth; at 2000 it gives 450.
  const double depth = Stored(9 * Ext(dist) - 17550);
  Finish_Line.Z1 = depth;
  Finish_Line.Z2 = depth;
}

void Road::JumpCentreLine() {
  // The far end alternates between -450 and 50.
  if (Centre_Line.Z1 == -450)
    Centre_Line.Z1 = Stored(Ext(Centre_Line.Z1) + 500);
  else
    Centre_Line.Z1 = Stored(Ext(Centre_Line.Z1) - 500);
}

}  // namespace Unit1
