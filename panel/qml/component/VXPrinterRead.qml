import QtQml 2.2

// A read of the printer's values that a screen waits for. The bridge drops a
// command sent while another one still waits for its result (any result, the
// status of each second included, opens the gate again), and a dropped
// command is never answered: a screen whose read met a shut gate would wait
// for ever.
//
// A read made while the screens handle a status or a result, when another
// screen may ask at the same moment, can wait for the status result that
// follows (sendAfterStatus): the bridge has just opened its gate then. And a
// read that has had no answer for a while is sent again right after a status
// result, until an answer comes. The printer's reads take seconds (it is
// given 3 s between two commands), so the first copy follows 8 status
// results and each further one waits twice as long as the one before, up to
// 32: a printer that is merely slow gets no queue of copies. One read is
// under way at a time; a new one takes the place of the old.
//
// A copy the bridge let through is answered too, after the answer the
// screen took, but before the answer of anything sent after it (the printer
// serves one command after the other): such a late answer would put back
// values from before the user's changes or the printer's, so it is not
// taken.
QtObject {
    id: read

    // The read under way: its command and payload (JSON text).
    property int cmd: -1
    property string data: ""
    // Sent and not answered yet.
    property bool waiting: false
    // Not sent yet: it goes out with the next status result.
    property bool afterStatus: false
    // Status results to pass before the next copy, and the wait after it.
    property int statusesLeft: 0
    property int nextWait: firstWait
    // Copies of this command sent beside the one answered: answers still to
    // come for them are late. A copy the bridge dropped is counted too and
    // never answered, so the screen's reads of this command all go through
    // here: an answer it waits for is always taken.
    property int lateCopies: 0

    readonly property int firstWait: 8
    readonly property int longestWait: 32

    function start(command, payload) {
        if (command !== cmd)
            lateCopies = 0;
        cmd = command;
        data = payload === undefined ? "" : payload;
        waiting = true;
        afterStatus = false;
        statusesLeft = firstWait;
        nextWait = firstWait * 2;
    }

    function send(command, payload) {
        start(command, payload);
        vxInterface.setCmd(cmd, data);
    }

    function sendAfterStatus(command, payload) {
        start(command, payload);
        afterStatus = true;
    }

    // An answer of `command`, success or failure, ends the read of it.
    // False for the late answer of a copy: the screen leaves it alone.
    // Answers of other commands, and of this one when no copy is out,
    // are the screen's to take.
    function answer(command) {
        if (command !== cmd)
            return true;
        if (waiting) {
            waiting = false;
            afterStatus = false;
            return true;
        }
        if (lateCopies > 0) {
            --lateCopies;
            return false;
        }
        return true;
    }

    // The values are not wanted now (the printer went away); whoever waited
    // asks again later.
    function cancel() {
        waiting = false;
        afterStatus = false;
    }

    function statusArrived() {
        if (!waiting)
            return;
        if (afterStatus) {
            afterStatus = false;
            vxInterface.setCmd(cmd, data);
            return;
        }
        if (--statusesLeft > 0)
            return;
        statusesLeft = nextWait;
        nextWait = Math.min(nextWait * 2, longestWait);
        ++lateCopies;
        vxInterface.setCmd(cmd, data);
    }

    Component.onCompleted: vxInterface.cmdResult_status.connect(read.statusArrived)
    Component.onDestruction: vxInterface.cmdResult_status.disconnect(read.statusArrived)
}
