// Keeps the Win32 backend library non-empty while its subsystems grow.
