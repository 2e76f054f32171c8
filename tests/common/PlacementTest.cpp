// A window at fixed coordinates on a screen too small for it.
#include "common/Placement.h"

#include <gtest/gtest.h>

using veltrik::FitIntoArea;
using veltrik::TScreenPoint;
using veltrik::TScreenRect;

TEST(Placement, FixedCoordinatesKeptWhereTheWindowFits) {
    const struct {
        const char* Name;
        TScreenRect Window;
        TScreenRect Area;
        TScreenPoint At;
    } cases[] = {
        {"fits", {447, 127, 601, 681}, {0, 0, 1280, 1024}, {447, 127}},
        {"touches the far edges", {679, 343, 601, 681}, {0, 0, 1280, 1024}, {679, 343}},
        // The main window at scale 2 on a 1600 by 1000 screen: both too far,
        // and taller than the screen.
        {"small screen", {447, 127, 601, 681}, {0, 0, 800, 500}, {199, 0}},
        {"only too wide", {447, 127, 601, 300}, {0, 0, 800, 500}, {199, 127}},
        {"only too low", {100, 300, 601, 300}, {0, 0, 800, 500}, {100, 200}},
        {"left of and above the area", {-50, -10, 300, 200}, {0, 0, 800, 500}, {0, 0}},
        // The area beside a panel and on a second screen.
        {"area below a panel", {447, 10, 300, 200}, {0, 30, 800, 470}, {447, 30}},
        {"second screen", {1700, 900, 601, 681}, {1600, 0, 1024, 768}, {1700, 87}},
        {"wider than the area", {300, 100, 900, 200}, {100, 0, 800, 500}, {100, 100}},
        {"exactly as large as the area", {10, 10, 800, 500}, {0, 0, 800, 500}, {0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(FitIntoArea(c.Window, c.Area), c.At) << c.Name;
}
