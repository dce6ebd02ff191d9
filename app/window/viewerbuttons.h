// The viewer's buttons: the commands with a picture in the order of the
// cells of the toolbar strips (data/Buttons/Default), the built-in toolbar
// set row and the descriptors of the show's pen colour button. The program
// registers them with the frame at start-up, before the image set of the
// skin is made and the item descriptors are loaded.
#pragma once

struct QelToolbarSetInfo;

// The viewer's toolbar-set descriptor.
const QelToolbarSetInfo& GetViewerButtonSetInfo();
// Makes it the frame's built-in toolbar-set descriptor.
void RegisterViewerButtons();
