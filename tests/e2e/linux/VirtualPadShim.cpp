extern "C" void trainerRunPadShimPlaceholder() {}
