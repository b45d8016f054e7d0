#pragma once

// What became of a print or a preview.
enum class PrintOutcome {
    Nothing,    // nothing to print, or no config.ini: nothing shown
    Done,       // printed, or the preview shown and closed
    Cancelled,  // the operator cancelled the print dialog or declined to print
    Failed,     // the template or the printer failed; the operator has been told why
};
