#pragma once
// pallomar_tune train: fits the strong search's network to labelled positions.

int TrainNetwork(int argc, char** argv);
