.pragma library

// Copies every member of source into target (a new object when target is
// none), objects and arrays as fresh copies, so a record read from the
// printer can be laid over a page's defaults: members the record lacks keep
// their defaults.
function deepCopy(source, target) {
    var result = (typeof target === "object" && target !== null) ? target : {};
    for (var key in source) {
        var value = source[key];
        if (typeof value === "object" && value !== null)
            result[key] = deepCopy(value, Array.isArray(value) ? [] : {});
        else
            result[key] = value;
    }
    return result;
}

// Creates the dialog of `source` with `parent` and `properties`, lets `init`
// set it up and opens it. Returns the dialog, or null when it cannot be made.
function openDialog(source, parent, properties, init) {
    var component = Qt.createComponent(source);
    if (component.status === 3 /* Component.Error */) {
        console.log("fail:", component.errorString());
        return null;
    }
    var dialog = component.createObject(parent, properties);
    if (dialog === null) {
        console.log("fail to create object");
        return null;
    }
    if (typeof init === "function")
        init(dialog);
    dialog.open();
    return dialog;
}

function defaultScanSetting() {
    return { "adfMode": true, "dpi": 1, "colorMode": true };
}

// A printer address as the settings pages and the address check accept it:
// four decimal numbers without leading zeros, each 0 to 255; the first names
// a host network (0 to 223) other than loopback (127). The parts a first
// part of an address, and a later one, may be:
function ipv4PartTexts(first) {
    var parts = [];
    for (var n = 0; n <= (first ? 223 : 255); ++n) {
        if (!first || n !== 127)
            parts.push(String(n));
    }
    return parts;
}

var ipv4FirstParts = ipv4PartTexts(true);
var ipv4LaterParts = ipv4PartTexts(false);

function beginsOneOf(texts, beginning) {
    for (var i = 0; i < texts.length; ++i) {
        if (texts[i].indexOf(beginning) === 0)
            return true;
    }
    return false;
}

// Whether the dotted parts of `text` can be the beginning of an address
// (`whole` false: the last part may be unfinished) or are a whole one.
function ipv4PartsFit(text, whole) {
    var parts = String(text).split(".");
    if (parts.length > 4 || (whole && parts.length < 4))
        return false;
    for (var i = 0; i < parts.length; ++i) {
        var allowed = i === 0 ? ipv4FirstParts : ipv4LaterParts;
        var unfinished = !whole && i === parts.length - 1;
        if (unfinished ? !beginsOneOf(allowed, parts[i]) : allowed.indexOf(parts[i]) < 0)
            return false;
    }
    return true;
}

function isIpv4Address(text) {
    return ipv4PartsFit(text, true);
}

// Whether typing on can still make `text` a whole address: a field marks
// its text as wrong while the user types only once no more keys can mend it.
function isIpv4Beginning(text) {
    return ipv4PartsFit(text, false);
}

// A static address and mask are all the printer answers on afterwards, and
// a wrong pair cuts it off the network beyond the panel's reach. So a
// static mask must have a network, and a static address must be one a host
// can have: not on network 0, and not its subnet's network or broadcast
// address. A /31 is a point-to-point link whose two addresses are both
// hosts' (it has neither). The masks, written in full with their ones in
// one run from the left: 1 to 31 ones (0.0.0.0 has no network, all ones
// no host).
var subnetMasks = (function () {
    var masks = [];
    for (var ones = 1; ones < 32; ++ones) {
        var octets = [];
        for (var k = 0; k < 4; ++k) {
            var bits = Math.min(8, Math.max(0, ones - 8 * k));
            octets.push(256 - Math.pow(2, 8 - bits));
        }
        masks.push(octets.join("."));
    }
    return masks;
})();

function isStaticMask(text) {
    return subnetMasks.indexOf(String(text)) >= 0;
}

function isStaticMaskBeginning(text) {
    return beginsOneOf(subnetMasks, String(text));
}

// The 32 bits of a whole address or mask as an unsigned number.
function ipv4Bits(text) {
    var parts = String(text).split(".");
    return (((parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3]) >>> 0);
}

// Judged against `mask` only when that is a whole static mask: until then
// the mask field shows its own error.
function isStaticAddress(text, mask) {
    if (!isIpv4Address(text) || String(text).split(".")[0] === "0")
        return false;
    if (!isStaticMask(mask))
        return true;
    var hostBits = (~ipv4Bits(mask)) >>> 0;
    if (hostBits === 1)
        return true;
    var host = (ipv4Bits(text) & hostBits) >>> 0;
    return host !== 0 && host !== hostBits;
}

// A beginning of fewer than four parts can always be finished as a host's
// address: finished with parts of 1 its lowest bits are 01, which makes it
// a host's under any static mask. In the fourth part only the digits still
// to come can mend it.
function isStaticAddressBeginning(text, mask) {
    var parts = String(text).split(".");
    if (!isIpv4Beginning(text) || parts[0] === "0")
        return false;
    if (parts.length < 4)
        return true;
    var head = parts.slice(0, 3).join(".") + ".";
    for (var i = 0; i < ipv4LaterParts.length; ++i) {
        var last = ipv4LaterParts[i];
        if (last.indexOf(parts[3]) === 0 && isStaticAddress(head + last, mask))
            return true;
    }
    return false;
}

// Why a Wi-Fi network of the printer's `encryption` code can never take
// `password`, or "" when it can. The printer keeps 64 Latin-1 characters
// ("characters", "tooLong"). A WPA passphrase (codes 2 to 4) has 8 to 63
// characters, or is the key itself as 64 hexadecimal digits ("wpa"). A WEP
// key (code 1) is 5 or 13 characters, or 10 or 26 hexadecimal digits
// ("wep"); neither takes an empty one.
var wepEncryption = 1;

function wifiPasswordProblem(password, encryption) {
    var text = String(password);
    for (var i = 0; i < text.length; ++i) {
        if (text.charCodeAt(i) > 0xff)
            return "characters";
    }
    var hex = /^[0-9A-Fa-f]*$/.test(text);
    if (encryption === wepEncryption) {
        var wepFits = text.length === 5 || text.length === 13 || (hex && (text.length === 10 || text.length === 26));
        return wepFits ? "" : "wep";
    }
    if (encryption >= 2 && encryption <= 4) {
        var wpaFits = (text.length >= 8 && text.length <= 63) || (hex && text.length === 64);
        return wpaFits ? "" : "wpa";
    }
    return text.length > 64 ? "tooLong" : "";
}

// The sleep timer runs from 1 to 30 minutes over the slider's 0 to 1. A
// stored time outside that range (the printer keeps a whole byte) puts the
// knob at the nearest end, so it never leaves its track.
function sleepSliderValue(minutes) {
    var clamped = Math.min(30, Math.max(1, Math.floor(Number(minutes)) || 1));
    return (clamped - 1) / 29;
}

// The minutes a page shows for a stored sleep time until the user moves
// the slider: above 30 as 30, and 0 as 0, which no place on the slider
// stands for and which is not 1.
function shownSleepTime(stored) {
    return Math.min(30, Math.max(0, Math.floor(Number(stored)) || 0));
}

function sleepMinutes(sliderValue) {
    return Math.min(30, Math.max(1, Math.floor(1 + sliderValue * 29 + 1e-9)));
}

// Whether an IPv4 record (mode, dnsMode, address, subnetMask, gatewayAddress,
// dns) differs from the one the printer reported.
function ipv4Changed(now, loaded) {
    return now.mode !== loaded.mode || now.dnsMode !== loaded.dnsMode
            || now.address !== loaded.address || now.subnetMask !== loaded.subnetMask
            || now.gatewayAddress !== loaded.gatewayAddress || now.dns !== loaded.dns;
}

// The width of the widest of `texts` as `metrics` (a TextMetrics with the
// texts' font) measures it.
function widestText(metrics, texts) {
    var widest = 0;
    for (var i = 0; i < texts.length; ++i) {
        metrics.text = texts[i];
        widest = Math.max(widest, Math.ceil(metrics.advanceWidth));
    }
    return widest;
}

// The width of the widest word of `texts`: a name that wraps between words
// needs at least this much room.
function widestWord(metrics, texts) {
    var words = [];
    for (var i = 0; i < texts.length; ++i)
        words = words.concat(String(texts[i]).split(/\s+/));
    return widestText(metrics, words);
}
