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
