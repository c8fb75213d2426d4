#pragma once

class QObject;

/// For as long as `owner` lives, prints a "TIMING stall" line whenever its thread has been blocked noticeably.
void startStallProbe(QObject* owner);
