// The answers the contour manager gives to the FM contour engine's dialogue
// (app/contours/ContourDialogue.h): the translator zone and contour file
// questions as message boxes, contour batches in the processing window, and
// whether the manager window is loaded.
#pragma once

// Fills every hook of ContourDialogueHooks() and registers the processing
// window's task "ProcessFMContours" that runs the batches.
void InstallContourDialogue();
