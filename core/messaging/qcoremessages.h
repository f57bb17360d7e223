#pragma once

class IfIoManager;

// Registers the core's 33 message and command types with the IO manager: the
// general types first, then the command-server types. A type whose GUID or name
// is already registered keeps its first registration.
void registerCoreMessages(IfIoManager *io);
