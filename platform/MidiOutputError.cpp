/*
 * Turns the port system's error codes into fixed English texts and wraps them in the exception
 * that the output port raises.
 */
#include "platform/MidiOutputError.h"

std::string MidiOutputErrorText(TMidiErrorCode code) {
    switch (code) {
    case TMidiErrorCode::Warning:
        return "MIDI port warning";
    case TMidiErrorCode::Unspecified:
        return "Unspecified MIDI port error";
    case TMidiErrorCode::NoDevicesFound:
        return "No MIDI devices found";
    case TMidiErrorCode::InvalidDevice:
        return "Invalid MIDI device";
    case TMidiErrorCode::MemoryError:
        return "Not enough memory for the MIDI port";
    case TMidiErrorCode::InvalidParameter:
        return "Invalid parameter for the MIDI port";
    case TMidiErrorCode::InvalidUse:
        return "Invalid use of the MIDI port";
    case TMidiErrorCode::DriverError:
        return "MIDI driver error";
    case TMidiErrorCode::SystemError:
        return "MIDI system error";
    case TMidiErrorCode::ThreadError:
        return "MIDI thread error";
    case TMidiErrorCode::Unrecognised:
        // Leaves the switch to share the last text with values outside the enumeration. Without a
        // default label, compilers that check switches can warn when a new code has no case.
        break;
    }
    return "Specified error number is out of range";
}

EmidioutputError EmidioutputError::FromCode(TMidiErrorCode code) {
    return EmidioutputError(MidiOutputErrorText(code));
}
