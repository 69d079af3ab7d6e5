import QtQuick 2.9
import QtQuick.Window 2.2
import QtTest 1.2
import "qrc:/"

// The address check window: its OK is there only for a whole, acceptable
// IPv4 address, and pressing it reports the address without closing. The
// field keeps what was typed and marks an address the rule refuses.
Item {
    id: top
    width: 800
    height: 480

    MainView {
        id: view
        anchors.fill: parent
        window: top.Window.window
    }

    TestCase {
        name: "AddressCheck"
        when: windowShown

        property var dialog: null
        property int accepted: 0

        function initTestCase() {
            var test = this;
            dialog = view.openCheckIPWindow(view.window, "192.168.1.20", function (d) {
                d.accepted.connect(function () { test.accepted += 1; });
            });
            tryCompare(dialog, "visible", true);
        }

        function cleanupTestCase() {
            dialog.destroy();
        }

        function type(text) {
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i]);
        }

        function okButton() {
            return findChild(dialog.contentItem, "okButton");
        }

        function test_ok_needs_an_acceptable_address_data() {
            return [
                { tag: "empty", text: "", ok: false },
                { tag: "private network address", text: "192.168.1.35", ok: true },
                { tag: "one-digit parts", text: "10.0.0.1", ok: true },
                { tag: "highest host network", text: "223.1.1.1", ok: true },
                { tag: "205 network", text: "205.1.1.1", ok: true },
                { tag: "every part at its largest", text: "223.255.255.255", ok: true },
                { tag: "loopback", text: "127.0.0.1", ok: false },
                { tag: "multicast", text: "224.0.0.1", ok: false },
                { tag: "leading zero in a later part", text: "10.0.0.01", ok: false },
                { tag: "leading zero in the first part", text: "01.2.3.4", ok: false },
                { tag: "part above 255", text: "10.256.1.1", ok: false },
                { tag: "three parts", text: "192.168.1", ok: false },
                { tag: "trailing dot", text: "192.168.1.", ok: false },
                { tag: "five parts", text: "1.2.3.4.5", ok: false },
                { tag: "space before", text: " 1.2.3.4", ok: false },
                { tag: "host name", text: "printer.local", ok: false },
            ];
        }

        function test_ok_needs_an_acceptable_address(row) {
            dialog.text = row.text;
            compare(okButton().enabled, row.ok);
        }

        function addressError() {
            return findChild(dialog.contentItem, "addressError");
        }

        function test_typing_builds_up_an_address() {
            dialog.text = "";
            var field = findChild(dialog.contentItem, "addressField");
            mouseClick(field);
            type("10.1.2");
            compare(dialog.text, "10.1.2");
            verify(!okButton().enabled);
            verify(!addressError().visible);    // still on its way
            type(".3");
            verify(okButton().enabled);
            verify(!addressError().visible);
            type("x");          // kept, and marked
            compare(dialog.text, "10.1.2.3x");
            verify(!okButton().enabled);
            verify(addressError().visible);
        }

        // Every key stays where the user can see it: an address the rule
        // refuses is shown as typed, marked as wrong, and cannot be sent.
        function test_a_refused_address_stays_as_typed_data() {
            return [
                { tag: "last part above 255", text: "192.168.1.256" },
                { tag: "loopback", text: "127.0.0.5" },
                { tag: "leading zero", text: "10.0.0.01" },
                { tag: "five parts", text: "1.2.3.4.5" },
            ];
        }

        function test_a_refused_address_stays_as_typed(row) {
            dialog.text = "";
            var field = findChild(dialog.contentItem, "addressField");
            mouseClick(field);
            tryVerify(function () { return field.activeFocus; });
            type(row.text);
            compare(dialog.text, row.text);
            verify(!okButton().enabled);
            verify(addressError().visible);
            compare(findChild(addressError(), "message").text,
                    "ResStr_The_entered_IP_address_is_wrong_please_confirm_and_enter_again");
            accepted = 0;
            mouseClick(okButton());
            compare(accepted, 0);
        }

        function test_ok_reports_the_address_and_keeps_the_window() {
            dialog.text = "192.168.1.35";
            accepted = 0;
            mouseClick(okButton());
            compare(accepted, 1);
            verify(dialog.visible);
            compare(dialog.text, "192.168.1.35");
        }
    }
}
