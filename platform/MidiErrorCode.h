#pragma once

// The kinds of failure that the MIDI drivers report. Each driver names its failures with
// these; the text that the user reads for each is MidiOutputErrorText's.
enum class TMidiErrorCode {
    Warning,
    Unspecified,
    NoDevicesFound,
    InvalidDevice,
    MemoryError,
    InvalidParameter,
    InvalidUse,
    DriverError,
    SystemError,
    ThreadError,
    // A kind of failure that the MIDI library reported and this program does not know; the
    // system has no text for it.
    Unrecognised,
};
