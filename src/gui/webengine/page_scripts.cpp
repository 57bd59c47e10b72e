// The scripts the engine puts into the pages it shows.
#include "gui/webengine/engine_internal.h"

namespace gui {

// The markup of a selection. A selection inside bold, italic, a link and the
// like keeps that look: the inline elements around it are written too, as
// far as the block. Put in front of each script that reads the selection.
#define ENOTRA_SELECTION_HTML_JS \
    "function __enotraSelectionHtml(sel) {\n" \
    "  var range = sel.getRangeAt(0), box = document.createElement('div');\n" \
    "  box.appendChild(range.cloneContents());\n" \
    "  var html = box.innerHTML;\n" \
    "  var inline = /^(A|ABBR|B|BIG|CITE|CODE|EM|FONT|I|KBD|MARK|Q|S|SMALL|SPAN|STRIKE|STRONG|SUB|SUP|TT|U|VAR)$/;\n" \
    "  var el = range.commonAncestorContainer;\n" \
    "  if (el && el.nodeType !== 1) el = el.parentElement;\n" \
    "  while (el && inline.test(el.tagName)) {\n" \
    "    var wrap = el.cloneNode(false);\n" \
    "    wrap.innerHTML = html;\n" \
    "    html = wrap.outerHTML;\n" \
    "    el = el.parentElement;\n" \
    "  }\n" \
    "  return html;\n" \
    "}\n"

// Reads the page as the document model needs it: the markup, and the
// selection as text and markup. The markup holds the page's open shadow
// roots too, each as a declarative shadow root (a template first in its
// host), so that what they show is read with the rest of the page; the
// rest of the page is its own markup as the browser writes it. With the
// markup come the addresses the page's scripts fetched data from.
const char* const kSnapshotScript = ENOTRA_SELECTION_HTML_JS R"JS(
(function () {
  if (window.__enotraMarkupRead) window.__enotraMarkupRead();
  // The elements on the way to a shadow root's host, in the document and
  // in the shadow roots themselves.
  var onWay = new Set(), hosts = false;
  (function mark(root) {
    var all = root.querySelectorAll('*');
    for (var i = 0; i < all.length; ++i) {
      var el = all[i];
      if (!el.shadowRoot) continue;
      hosts = true;
      for (var p = el; p && p !== root; p = p.parentNode) onWay.add(p);
      mark(el.shadowRoot);
    }
  })(document);
  var voids = /^(area|base|br|col|embed|hr|img|input|link|meta|param|source|track|wbr)$/;
  var raw = /^(script|style|xmp|iframe|noembed|noframes|plaintext)$/;
  function esc(t, attr) {
    t = t.replace(/&/g, '&amp;').replace(/ /g, '&nbsp;');
    return attr ? t.replace(/"/g, '&quot;') : t.replace(/</g, '&lt;').replace(/>/g, '&gt;');
  }
  function kids(node) {
    var out = '';
    for (var c = node.firstChild; c; c = c.nextSibling) out += one(c, node);
    return out;
  }
  function one(n, parent) {
    if (n.nodeType === 3) return parent && parent.localName && raw.test(parent.localName) ? n.data : esc(n.data, false);
    if (n.nodeType === 8) return '<!--' + n.data + '-->';
    if (n.nodeType !== 1) return '';
    if (!onWay.has(n) && !n.shadowRoot) return n.outerHTML;
    var tag = n.localName, s = '<' + tag;
    for (var i = 0; i < n.attributes.length; ++i) s += ' ' + n.attributes[i].name + '="' + esc(n.attributes[i].value, true) + '"';
    s += '>';
    if (voids.test(tag)) return s;
    if (n.shadowRoot)
      s += '<template shadowrootmode="' + n.shadowRoot.mode + '">' + kids(n.shadowRoot) + '</template>';
    s += tag === 'template' ? kids(n.content) : kids(n);
    return s + '</' + tag + '>';
  }
  var fetched = [];
  try {
    performance.getEntriesByType('resource').forEach(function (e) {
      if ((e.initiatorType === 'fetch' || e.initiatorType === 'xmlhttprequest') && fetched.indexOf(e.name) < 0)
        fetched.push(e.name);
    });
  } catch (e) {}
  var sel = window.getSelection();
  var text = sel ? sel.toString() : '';
  var html = '';
  if (sel && sel.rangeCount > 0 && !sel.isCollapsed) html = __enotraSelectionHtml(sel);
  var dt = document.doctype, doctype = '';
  if (dt) {
    doctype = '<!DOCTYPE ' + dt.name;
    if (dt.publicId) doctype += ' PUBLIC "' + dt.publicId + '"';
    if (dt.systemId) doctype += (dt.publicId ? ' "' : ' SYSTEM "') + dt.systemId + '"';
    doctype += '>';
  }
  // The page's frames, inline frames and a frame set's, with those inside
  // them: the markup of each the page may read (its own site's).
  var frames = function (w, depth) {
    var out = [];
    if (depth > 8) return out;
    for (var i = 0; i < w.frames.length; ++i) {
      var f = w.frames[i], one = { name: '', url: '', html: '', frames: [] };
      try {
        one.name = (f.frameElement && f.frameElement.name) || '';
        one.url = String(f.location.href);
        one.html = f.document.documentElement ? f.document.documentElement.outerHTML : '';
        one.frames = frames(f, depth + 1);
      } catch (e) {}
      out.push(one);
    }
    return out;
  };
  var top = document.documentElement;
  return { html: !top ? '' : hosts ? one(top, null) : top.outerHTML, fetched: fetched,
           selText: text, selHtml: html, doctype: doctype,
           scrollHeight: document.body ? document.body.scrollHeight : -1,
           lastModified: document.lastModified || '', readyState: document.readyState,
           frames: frames(window, 0) };
})()
)JS";

const char* const kSelectionScript = ENOTRA_SELECTION_HTML_JS R"JS(
(function () {
  var sel = window.getSelection();
  var html = '';
  if (sel && sel.rangeCount > 0 && !sel.isCollapsed) html = __enotraSelectionHtml(sel);
  return { selText: sel ? sel.toString() : '', selHtml: html,
           changed: !!(window.__enotraMarkupChanged && window.__enotraMarkupChanged()) };
})()
)JS";

// Sends the page's mouse and key events to the engine, with the page's
// selection, and its markup only when the page changed since the last event
// that carried it (a hover sends neither: it changes nothing). The frames
// and inline frames of the page whose documents it may read (those of its
// own site) send theirs too, naming their frame by the path of its element.
// Mouse events name the link under the pointer. What a handler may cancel
// is held back here and carried out by the engine once the hooks let it go:
// a click on a link, the Ctrl keys of the program's shortcuts and F5. A
// context menu over a selection is marked: the engine shows the browser's
// menu only when the hooks let it. While no window listens to the page
// (the engine says so in __enotraHold), the Ctrl keys and the menu are the
// browser's own at once; links and F5 stay the engine's, which does them
// as the browser would. Keys the page's own scripts make up are
// not the user's and run no command of the program.
const char* const kEventScript = ENOTRA_SELECTION_HTML_JS R"JS(
(function () {
  if (window.__pageEventsHooked) return;
  window.__pageEventsHooked = true;
  var bridge = null, queue = [];
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.bridge;
    queue.forEach(function (m) { bridge.pageEvent(m); });
    queue = [];
  });
  function send(m) { if (bridge) bridge.pageEvent(m); else queue.push(m); }
  // This script runs once the document is parsed: the engine learns that
  // the page's document is complete, whatever it still loads. The time the
  // document began tells its reports from those of the page before it.
  var origin = performance.timeOrigin;
  send({ type: 'ready', url: String(location.href), origin: origin });
  // How the page is drawn, which the engine cannot see from outside: drawn
  // once a paint of the view held content of it (words, a picture, a
  // drawing, in the page or a frame of it); blank once it has loaded and
  // some frames have been painted with none; unseen while its view is
  // hidden (nothing is painted then). Looked at once a frame, for a while.
  (function () {
    var told = '', loadedAt = -1, frames = 0;
    function tell(state) {
      if (state === told) return;
      told = state;
      send({ type: 'drawing', state: state, origin: origin });
    }
    function contentful(win, depth) {
      try {
        if (win.performance.getEntriesByName('first-contentful-paint').length > 0) return true;
        if (depth > 4) return false;
        var list = win.document.querySelectorAll('iframe, frame');
        for (var i = 0; i < list.length; i++) {
          var w = list[i].contentWindow;
          if (w && contentful(w, depth + 1)) return true;
        }
      } catch (e) {
        return true;  // a frame of another site: its page, which draws itself
      }
      return false;
    }
    function look() {
      if (contentful(window, 0)) return tell('drawn');
      if (document.visibilityState === 'hidden') tell('unseen');
      else if (loadedAt >= 0 && ++frames >= 20 && performance.now() - loadedAt >= 250) tell('blank');
      if (frames < 900) requestAnimationFrame(look);
    }
    function loaded() {
      loadedAt = performance.now();
      frames = 0;
    }
    if (document.readyState === 'complete') loaded();
    else window.addEventListener('load', loaded);
    look();
  })();
  function holding() { return window.__enotraHold !== false; }
  function path(el) {
    var p = [];
    while (el && el.parentElement) {
      var i = 0, s = el;
      while ((s = s.previousElementSibling)) i++;
      p.unshift(i);
      el = el.parentElement;
    }
    return p;
  }
  // The paths of the frame elements from the top page down to `doc`.
  function framePath(doc) {
    var p = [], w = doc.defaultView;
    while (w && w !== window) {
      var fe = w.frameElement;
      if (!fe) break;
      p.unshift(path(fe));
      w = w.parent;
    }
    return p;
  }
  // Counts the changes of a document; frames it gains are hooked.
  function watch(doc) {
    var st = { changes: 0, sent: -1, lastOver: null };
    try {
      new MutationObserver(function (records) {
        st.changes++;
        for (var i = 0; i < records.length; i++)
          if (records[i].addedNodes.length) { hookFrames(doc); break; }
      }).observe(doc, { childList: true, subtree: true, attributes: true, characterData: true });
    } catch (e) { st.changes = -2; }
    return st;
  }
  function markup(doc, st) {
    if (st.changes === st.sent && st.changes >= 0) return null;
    st.sent = st.changes;
    return doc.documentElement.outerHTML;
  }
  var topState = watch(document);
  // The page's markup changed since the engine last read it: told once
  // after each reading, which the reading marks.
  var changeTold = false;
  window.__enotraMarkupRead = function () { changeTold = false; };
  window.__enotraMarkupChanged = function () { return changeTold; };
  new MutationObserver(function () {
    if (changeTold) return;
    changeTold = true;
    send({ type: 'changed' });
  }).observe(document, { childList: true, subtree: true, attributes: true, characterData: true });
  var shortcutKeys = 'ACXVKSPZWDJGHFMTYEL';
  var types = ['mousedown', 'mouseup', 'click', 'dblclick', 'contextmenu', 'keydown', 'keyup', 'keypress',
               'mouseover', 'dragstart'];
  function hook(doc, st) {
    types.forEach(function (type) {
      doc.addEventListener(type, function (ev) {
        if (type.indexOf('key') === 0 && !ev.isTrusted) return;
        var t = ev.target;
        if (t && t.nodeType !== 1) t = t.parentElement;
        if (type === 'mouseover') { if (t === st.lastOver) return; st.lastOver = t; }
        var mouse = type.indexOf('mouse') === 0 || type === 'click' || type === 'dblclick' ||
                    type === 'contextmenu' || type === 'dragstart';
        var m = { type: type, path: path(t),
                  button: !mouse ? 0 : ev.button === 2 ? 2 : ev.button === 1 ? 4 : 1,
                  keyCode: ev.keyCode || 0, shiftKey: !!ev.shiftKey, ctrlKey: !!ev.ctrlKey,
                  altKey: !!ev.altKey, clientX: ev.clientX || 0, clientY: ev.clientY || 0 };
        var sel = doc.defaultView.getSelection();
        if (type !== 'mouseover') {
          var html = markup(document, topState);
          if (html !== null) m.html = html;
          if (doc !== document) {
            m.frame = framePath(doc);
            m.frameUrl = doc.URL;
            var inner = markup(doc, st);
            if (inner !== null) m.frameHtml = inner;
          }
          m.selText = sel ? sel.toString() : '';
          m.selHtml = '';
          if (sel && sel.rangeCount > 0 && !sel.isCollapsed) m.selHtml = __enotraSelectionHtml(sel);
        } else if (doc !== document) {
          m.frame = framePath(doc);
          m.frameUrl = doc.URL;
          var hovered = markup(doc, st);
          if (hovered !== null) m.frameHtml = hovered;
        }
        var a = mouse && t && t.closest ? t.closest('a[href], area[href]') : null;
        if (a) m.hoverLink = a.href;
        if (type === 'click' && a && a.href.indexOf('javascript:') !== 0) {
          ev.preventDefault();
          m.link = a.href;
          m.target = a.target || '';
        }
        if (type === 'keydown' && (ev.keyCode === 116 || (holding() &&
            ev.ctrlKey && !ev.altKey && shortcutKeys.indexOf(String.fromCharCode(ev.keyCode)) >= 0))) {
          ev.preventDefault();
          m.held = true;
        }
        if (type === 'contextmenu' && holding() && sel && sel.toString().trim() !== '') m.held = true;
        send(m);
      }, true);
    });
    hookFrames(doc);
  }
  function hookFrames(doc) {
    var list = doc.querySelectorAll('iframe, frame');
    for (var i = 0; i < list.length; i++) hookFrame(list[i]);
  }
  // A frame's document is hooked as it loads, each time it loads; a frame
  // of another site keeps its events to itself.
  function hookFrame(el) {
    if (el.__pageEventsFrame) return;
    el.__pageEventsFrame = true;
    function attach() {
      var d = null;
      try { d = el.contentDocument; } catch (e) {}
      if (!d || !d.documentElement || d.__pageEventsHooked) return;
      d.__pageEventsHooked = true;
      hook(d, watch(d));
    }
    el.addEventListener('load', attach);
    attach();
  }
  hook(document, topState);
})();
)JS";

// Takes peer connections away from a page shown from a local file and from
// every frame of it: their address gathering reaches the network past every
// request the guard sees. Runs before the page's own scripts, in each frame
// that loads a document; a frame made empty by the page's script gets no
// document of its own, so the frame elements take them away from the
// window they hand out. A frame that may not look at its top page belongs
// to it when it has no address of its own (about:blank, data:, blob:).
const char* const kNoPeerConnectionsScript = R"JS(
(function () {
  var local = location.protocol === 'file:';
  if (!local && window.top !== window) {
    try { local = window.top.location.protocol === 'file:'; }
    catch (e) { local = location.protocol === 'about:' || location.protocol === 'data:' ||
                        location.protocol === 'blob:'; }
  }
  if (!local) return;
  var names = ['RTCPeerConnection', 'webkitRTCPeerConnection', 'RTCSessionDescription', 'RTCIceCandidate',
               'RTCDataChannel', 'RTCRtpSender', 'RTCRtpReceiver', 'RTCRtpTransceiver'];
  function bar(w) {
    if (w.__peerConnectionsBarred) return;
    Object.defineProperty(w, '__peerConnectionsBarred', { value: true });
    names.forEach(function (name) {
      try { Object.defineProperty(w, name, { value: undefined, writable: false, configurable: false }); }
      catch (e) {}
    });
    ['HTMLIFrameElement', 'HTMLFrameElement', 'HTMLObjectElement'].forEach(function (kind) {
      var proto = w[kind] && w[kind].prototype;
      if (!proto) return;
      var win = Object.getOwnPropertyDescriptor(proto, 'contentWindow');
      var doc = Object.getOwnPropertyDescriptor(proto, 'contentDocument');
      if (win && win.get) Object.defineProperty(proto, 'contentWindow', { configurable: false, get: function () {
        var v = win.get.call(this);
        if (v) try { bar(v); } catch (e) {}
        return v;
      } });
      if (doc && doc.get) Object.defineProperty(proto, 'contentDocument', { configurable: false, get: function () {
        var v = doc.get.call(this);
        if (v && v.defaultView) try { bar(v.defaultView); } catch (e) {}
        return v;
      } });
    });
  }
  bar(window);
})();
)JS";

}  // namespace gui
