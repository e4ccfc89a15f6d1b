// <quillet-editor>: the page side of an editor whose document, toolbar, menus and dialogs
// all live in a control on the server. The element shows what the server sends and reports
// what the person does. Plain typing shows at once: the element predicts it in its copy of
// the view until the server's answer confirms or corrects it. Each report carries a
// sequence number; a dropped connection is resumed and what the server did not confirm
// is sent again (the server handles each number once), or, when the server no longer
// holds the session, a new one starts from the last value with those edits on top.
//
//   <script type="module" src="/quillet-editor.js"></script>
//   <quillet-editor name="body" options="..."><template>first HTML</template></quillet-editor>
//
// On a host's own pages the element loads from the editor's server and proves its person
// with a token from the host's backend: token="..." or token-url="/my/token" (fetched with
// the page's cookies; the answer is the token's text or JSON {"token": "..."}).
//
// The surface is a sandboxed frame without scripts, built with DOM methods; the element
// keeps the server's node ids in maps, never in the content.

import VIEW_RULES from './quillet-view-rules.js';
import { blockPointOf, holds, portableOf, resolveBlockPoint } from './view-points.js';

const MODULE_URL = new URL(import.meta.url);
const ICONS_URL = new URL('icons/', MODULE_URL);
const STYLES_URL = new URL('quillet-editor.css', MODULE_URL);

// Attributes that belong to the element or to its host page, not to the control's property
// bag (the server accepts only the presentation properties it knows).
const OWN_ATTRIBUTES = new Set([
  'name', 'value', 'id', 'class', 'style', 'secret', 'token', 'token-url', 'required', 'disabled', 'readonly',
  'autosave',
  'hidden', 'title', 'tabindex', 'lang', 'dir', 'slot', 'part', 'autofocus', 'form',
  'placeholder', 'inputmode', 'is', 'translate', 'accesskey', 'draggable', 'spellcheck',
]);
const isOwnAttribute = (name) => OWN_ATTRIBUTES.has(name) || name.startsWith('data-') ||
  name.startsWith('aria-') || name.startsWith('on');
// Messages that act at the selection: the selection the person made goes to the server first.
const ACTS_AT_SELECTION = new Set(['input', 'key', 'click', 'context']);
// Messages the server numbers and acknowledges: held until acknowledged, sent again after
// a dropped connection.
const SEQUENCED = new Set([
  'select', 'select-control', 'input', 'key', 'click', 'context', 'menu', 'form', 'answer',
  'set-value', 'readonly',
]);
// Elements that make blocks (a line starts and ends at their edges).
const BLOCK_SELECTOR = 'p, div, li, td, th, h1, h2, h3, h4, h5, h6, blockquote, dd, dt, address, center, pre, ul, ol, dl, table, tr, body';
// Blocks whose lone no-break space only keeps them open: typing there replaces it.
const PLACEHOLDER_BLOCKS = new Set(['p', 'div', 'li', 'td', 'th', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6', 'blockquote', 'dd', 'dt', 'address', 'center']);
const isPlaceholder = (node) => node.data === '\u00a0' && node.parentNode?.childNodes.length === 1 &&
  PLACEHOLDER_BLOCKS.has(node.parentNode.localName);
const isBlank = (char) => char === ' ' || char === '\u00a0';

// What stands next to node in its block, before or after it: the nearest character of
// another text ({char}), or {edge} when the block or a line break comes first.
function besideInBlock(node, after) {
  const block = node.parentNode?.closest?.(BLOCK_SELECTOR);
  if (!block) return { edge: true };
  const walker = node.ownerDocument.createTreeWalker(block, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_ELEMENT);
  walker.currentNode = node;
  for (let next = after ? walker.nextNode() : walker.previousNode(); next; next = after ? walker.nextNode() : walker.previousNode()) {
    if (next.nodeType === Node.ELEMENT_NODE) {
      if (next.localName === 'br' || next.matches(BLOCK_SELECTOR)) return { edge: true };
      continue;
    }
    if (next.data.length > 0) return { char: after ? next.data[0] : next.data.at(-1) };
  }
  return { edge: true };
}

// Gives the blanks around [from, to) in node the spaces the server gives them: in each run
// of blanks an ordinary space, then a no-break one, alternating, a no-break one first at a
// line's start and last at its end (a browser shows each, and lines wrap at the ordinary
// ones). A run that goes on in another text is left as it is.
function balanceBlanks(node, from, to) {
  const data = node.data;
  let start = from;
  while (start > 0 && isBlank(data[start - 1])) --start;
  let end = to;
  while (end < data.length && isBlank(data[end])) ++end;
  let lineStart = false;
  let lineEnd = false;
  if (start === 0) {
    const before = besideInBlock(node, false);
    if (before.char !== undefined && isBlank(before.char)) return;
    lineStart = !!before.edge;
  }
  if (end === data.length) {
    const after = besideInBlock(node, true);
    if (after.char !== undefined && isBlank(after.char)) return;
    lineEnd = !!after.edge;
  }
  let balanced = '';
  for (let run = start; run < end;) {
    if (!isBlank(data[run])) {
      balanced += data[run++];
      continue;
    }
    let last = run;
    while (last < end && isBlank(data[last])) ++last;
    let afterSpace = false;
    for (let i = run; i < last; ++i) {
      const fixed = afterSpace || (i === start && lineStart) || (i + 1 === end && lineEnd);
      balanced += fixed ? '\u00a0' : ' ';
      afterSpace = !fixed;
    }
    run = last;
  }
  if (balanced !== data.slice(start, end)) node.replaceData(start, end - start, balanced);
}

// Numbered messages that give a command (not typing).
const COMMANDS = new Set(['key', 'click', 'context', 'menu', 'form', 'answer']);
// Numbered messages that never change the document.
const QUIET = new Set(['select', 'select-control', 'readonly']);
// Waits before each attempt to reconnect (the last one repeats).
const RECONNECT_DELAYS_MS = [250, 500, 1000, 2000, 4000, 8000];
// Failed attempts after which the person is told the connection was lost.
const LOST_AFTER_ATTEMPTS = 4;
// How long the "restored" notice shows.
const RESTORED_SHOWN_MS = 8000;
// Edits held for a new session beyond this many are the oldest's loss.
const HELD_LIMIT = 20000;
// The largest message a server takes until its ready says otherwise, and the room kept in
// a paste's message for the fields the connection adds (its number, the selection).
const DEFAULT_MAX_MESSAGE = 16 * 1024 * 1024;
const MESSAGE_HEADROOM = 4096;

// Message box buttons by the style's low bits, with the number each one answers.
const MSGBOX_BUTTONS = [
  [['OK', 1]],
  [['OK', 1], ['Cancel', 2]],
  [['Abort', 3], ['Retry', 4], ['Ignore', 5]],
  [['Yes', 6], ['No', 7], ['Cancel', 2]],
  [['Yes', 6], ['No', 7]],
  [['Retry', 4], ['Cancel', 2]],
];

// The chrome's own texts in English, by the keys of the localization document; the server's
// ready brings them in the page's language. "%1" and "%2" stand for what the page puts in.
const PAGE_TEXTS = {
  stdOK: 'OK', stdCancel: 'Cancel', stdClose: 'Close', stdYes: 'Yes', stdNo: 'No',
  stdAbort: 'Abort', stdRetry: 'Retry', stdIgnore: 'Ignore',
  pgColor: 'Color', pgOpen: 'Open', pgSending: 'Sending %1\u2026',
  pgTooLarge: '%1 is too large to send.', pgNotPicture: '%1 is not a picture the editor can take.',
  pgNotSent: '%1 could not be sent (%2).', pgNotTaken: 'The server did not take the file.',
  pgNotConnected: 'The editor is not connected.', pgReconnecting: 'Reconnecting\u2026',
  pgLostKept: 'The connection to the editor server was lost. Your changes are kept here and ' +
    'are sent when it comes back; the editor keeps trying.',
  pgLost: 'The connection to the editor server was lost. Reload the page to edit again.',
  pgNoConnection: 'The editor could not open its connection to the server. Reload the page to try again.',
  pgRestored: 'The editor\'s server lost this document\'s session; it was restored with your latest changes.',
  pgDraft: 'A draft of this document from %1 was kept on this computer.',
  pgDraftRestore: 'Restore it', pgDraftDiscard: 'Discard it', pgSurface: 'Editing surface',
  pgToolbar: 'Formatting', pgDocument: 'Document',
  pgUnreadable: 'The server sent a message the editor cannot read.',
  pgServerError: 'The editor server reported an error.',
};
// The text key of each dialog button's name.
const BUTTON_TEXTS = {
  OK: 'stdOK', Cancel: 'stdCancel', Yes: 'stdYes', No: 'stdNo', Abort: 'stdAbort',
  Retry: 'stdRetry', Ignore: 'stdIgnore', Open: 'pgOpen',
};

// What the locale attribute may be: a language tag (the key of one of the server's
// localization documents) or a whole localization document; anything else stays here.
const LANGUAGE_TAG = /^[A-Za-z]{2,3}([-_][A-Za-z0-9]{1,8})*$/;
const isLocaleValue = (value) => /^\s*</.test(value) || (value.length <= 35 && LANGUAGE_TAG.test(value));

// The server's id of the body in splices and selections.
const BODY_ID = 0;
const SUBMIT_WAIT_MS = 15000;
const ERROR_SHOWN_MS = 6000;
// A token this close to its expiry is fetched anew; a fetched one is renewed this long
// before it expires, so that a new connection always has one that is still good.
const TOKEN_MARGIN_MS = 30000;
const SHORTCUT_KEYS = new Set(['z', 'y', 'b', 'i', 'u']);
// What the file chooser offers and sends (the server checks both again).
const PICTURE_TYPES = 'image/png,image/jpeg,image/gif,image/bmp';

// What the view may carry, from the server's own table (/quillet-view-rules.js): the page
// filters what the server sends again with the same lists.
const VIEW_ELEMENTS = new Set(VIEW_RULES.elements);
const VIEW_ATTRIBUTES = new Set(VIEW_RULES.attributes);
const LINK_SCHEMES = new Set(VIEW_RULES.linkSchemes);
const STYLE_PROPERTIES = [...VIEW_RULES.styleProperties];
const PICTURE_PROPERTIES = [...VIEW_RULES.pictureProperties];
const STYLE_FUNCTIONS = new Set(VIEW_RULES.styleFunctions);

// Whether an attribute holds an address of the list on this element ('here'), only on
// others ('elsewhere'), or none.
function addressUse(list, tag, name) {
  let use = 'none';
  for (const [element, attribute] of list) {
    if (attribute !== name) continue;
    if (element === '*' || element === tag) return 'here';
    use = 'elsewhere';
  }
  return use;
}

// A link the view keeps: relative, a fragment or of a listed scheme, read as the browser
// reads it (blanks and controls around it, tabs and line breaks in it ignored).
function isAllowedLink(value) {
  const address = String(value).replace(/^[\u0000-\u0020]+|[\u0000-\u0020]+$/g, '')
    .replace(/[\t\n\r]/g, '');
  const end = address.search(/[:/?#]/);
  if (end < 0 || address[end] !== ':') return true;
  return LINK_SCHEMES.has(address.slice(0, end).toLowerCase());
}

// A same-origin address of the server's pictures, or null.
function safePictureUrl(value) {
  if (typeof value !== 'string' || value === '') return null;
  try {
    const url = new URL(value, MODULE_URL);
    return url.origin === MODULE_URL.origin && url.pathname === VIEW_RULES.picturePath
      ? url.href : null;
  } catch {
    return null;
  }
}

// A property the view keeps; the browser expands shorthands, so a longhand of a listed
// property counts as listed.
const listedProperty = (list, name) => list.some((listed) => name === listed || name.startsWith(`${listed}-`));

// A declaration's value as the browser serialized it, when it uses only listed functions and
// url(...) only for pictures of the server.
function allowedStyleValue(name, value) {
  const pictures = listedProperty(PICTURE_PROPERTIES, name);
  for (const [, fn] of value.matchAll(/([\w-]+)\(/g)) {
    const lower = fn.toLowerCase();
    if (lower === 'url' ? !pictures : !STYLE_FUNCTIONS.has(lower)) return false;
  }
  const urls = [...value.matchAll(/url\("((?:[^"\\]|\\.)*)"\)/gi)];
  if (urls.length !== (value.match(/url\(/gi) ?? []).length) return false;
  return urls.every(([, quoted]) => safePictureUrl(quoted.replace(/\\(.)/g, '$1')) !== null);
}

// The declarations of a parsed style the view keeps, as text.
function cleanStyle(style) {
  const kept = [];
  for (let i = 0; i < style.length; ++i) {
    const name = style[i];
    const value = style.getPropertyValue(name);
    if (!value || !listedProperty(STYLE_PROPERTIES, name) || !allowedStyleValue(name, value)) continue;
    const important = style.getPropertyPriority(name) ? ' !important' : '';
    kept.push(`${name}: ${value}${important}`);
  }
  return kept.join('; ');
}

// A style sheet's rules the view keeps: style rules and @media blocks of them (@import and
// other at-rules are dropped; the browser parses, so it reads the text as it would).
function cleanSheet(text) {
  const sheet = new CSSStyleSheet();
  try {
    sheet.replaceSync(String(text));
  } catch {
    return '';
  }
  const rules = (list, mediaAllowed) => [...list].map((rule) => {
    if (rule instanceof CSSStyleRule) return `${rule.selectorText} { ${cleanStyle(rule.style)} }`;
    if (mediaAllowed && rule instanceof CSSMediaRule) {
      return `@media ${rule.media.mediaText} {\n${rules(rule.cssRules, false)}\n}`;
    }
    return '';
  }).filter(Boolean).join('\n');
  return rules(sheet.cssRules, true);
}

function el(doc, tag, props = {}, children = []) {
  const node = doc.createElement(tag);
  for (const [key, value] of Object.entries(props)) {
    if (value === undefined || value === null) continue;
    if (key === 'class') node.className = value;
    else if (key === 'text') node.textContent = value;
    else if (key.startsWith('data-') || key.startsWith('aria-') || key === 'role') {
      node.setAttribute(key, value);
    } else node[key] = value;
  }
  for (const child of children) if (child) node.append(child);
  return node;
}

// The property bag entry an attribute stands for: `font-name` is `fontname`.
function bagName(attribute) {
  return attribute.replace(/-/g, '');
}

const FIELD_KINDS = new Set(['text', 'combo', 'list']);

// The grid column of a control in a form laid out in rows.
function autoColumn(controls, at) {
  const control = controls[at];
  const visible = (c) => c && c.visible !== false && c.kind !== 'button';
  if (control.kind === 'label') {
    const next = controls.slice(at + 1).find(visible);
    return next && FIELD_KINDS.has(next.kind) ? '1' : '1 / -1';
  }
  if (FIELD_KINDS.has(control.kind)) {
    const before = controls.slice(0, at).reverse().find(visible);
    return before?.kind === 'label' ? '2' : '1 / -1';
  }
  return '1 / -1';
}

function controlKey(control) {
  return control.index === undefined || control.index === null
    ? control.name
    : `${control.name}(${control.index})`;
}

// Whether a value is an empty document, for `required`: no text but blanks and no-break
// spaces, and no picture or table. Parsed inert (nothing in it runs or loads); the text of
// style sheets and scripts is not the document's text.
function isEmptyDocument(html) {
  const body = new DOMParser().parseFromString(String(html), 'text/html').body;
  if (!body) return true;
  if (body.querySelector('img, table, input[type="image" i]')) return false;
  for (const node of body.querySelectorAll('script, style, template, noscript')) node.remove();
  return body.textContent.replace(/[\s\u00a0]+/g, '') === '';
}

// The browser's own message for a required field left empty (as a textarea shows it).
let requiredMessage = null;
function valueMissingMessage() {
  if (requiredMessage === null) {
    const probe = document.createElement('textarea');
    probe.required = true;
    requiredMessage = probe.validationMessage || 'Please fill out this field.';
  }
  return requiredMessage;
}

// When a token expires (ms since 1970), from its "exp" claim; Infinity when it has none
// the page can read (the server checks it anyway).
function tokenExpiry(token) {
  try {
    const payload = token.split('.')[1].replace(/-/g, '+').replace(/_/g, '/');
    const exp = JSON.parse(atob(payload)).exp;
    return typeof exp === 'number' ? exp * 1000 : Infinity;
  } catch {
    return Infinity;
  }
}

// A form with editors posts the TextHTML each control holds at the moment of submission:
// the first submit is held until every editor has fetched its value, then sent again.
const watchedForms = new WeakSet();
const releasedForms = new WeakSet();
function watchSubmissions(form) {
  if (watchedForms.has(form)) return;
  watchedForms.add(form);
  form.addEventListener('submit', (event) => {
    if (releasedForms.has(form)) return;
    const editors = [...form.elements].filter((node) => node instanceof QuilletEditor);
    if (editors.length === 0) return;
    event.preventDefault();
    const submitter = event.submitter;
    // A server that does not answer in time leaves the last value known.
    const fetchOne = (editor) => Promise.race([
      editor.fetchValue(), new Promise((done) => setTimeout(done, SUBMIT_WAIT_MS))]);
    Promise.allSettled(editors.map(fetchOne)).then(() => {
      releasedForms.add(form);
      try {
        form.requestSubmit(submitter?.form === form ? submitter : null);
      } finally {
        releasedForms.delete(form);
      }
    });
  });
}

class QuilletEditor extends HTMLElement {
  static formAssociated = true;
  static observedAttributes = ['readonly', 'required'];

  #internals;
  #root;
  #socket = null;
  #closed = false;
  #value = '';
  #initialValue = '';
  // The value hello carries: the first one, or one written before the connection opened.
  #helloValue = null;
  #session = null;
  #nextRequest = 1;
  // The host's token for this person and when it expires (ms), from token-url.
  #token = null;
  #tokenExpires = 0;
  #tokenTimer = undefined;
  // Why the server refused this page, told before it closed the connection.
  #refusal = null;
  // The host's token makes this person's document read-only.
  #readOnly = false;
  #pending = new Map();

  // Sequence numbers: the last given, the last the server handled, and the one the last
  // pushed value reflects (with the server's selection then, as portable places).
  #seq = 0;
  #acked = 0;
  #valueAck = 0;
  #valueAt = null;
  // Numbered messages not yet in a value the page holds: {seq, message, at}.
  #held = [];
  #resumeKey = null;
  #maxMessage = DEFAULT_MAX_MESSAGE;  // the largest message the server takes, in bytes
  #route = [...crypto.getRandomValues(new Uint8Array(12))].map((b) => b.toString(16).padStart(2, '0')).join('');
  #live = false;           // the server answered ready or resumed on this connection
  #attempts = 0;           // reconnection attempts since the connection dropped
  #reconnectTimer = undefined;
  #restoring = false;      // a new session is being started with what the page holds
  // Typing shown before the server confirmed it: {seq, kind ('insert'|'delete'), at, text}.
  #predictions = [];
  // The server's text of each text node a prediction changed: what withdrawing puts back.
  #serverTexts = new Map();
  #predicting = true;
  // A command given at a caret may leave a format waiting there (Bold with nothing
  // selected): the next typing takes it, in markup the view cannot guess.
  #formatMayWait = false;
  // The last selection the server told (it tells only changes).
  #serverSelection = null;
  // The last numbered message that may change the document without a prediction: until
  // the server handled it, the view is not what the next prediction would build on.
  #blindUntil = 0;

  // As a textarea: change fires on leaving after the person changed the value.
  #focused = false;
  #valueAtFocus = '';
  #edited = false;         // the person changed the value since focus or the last change
  #awaitingPush = false;   // the server said the person edited; its value is on its way
  #changeOnPush = false;   // the element was left before that value came
  #formDisabled = false;
  #lockSent = null;        // the read-only flag the server holds (null: not connected)
  #customError = '';
  #toolbarModel = [];
  #toolbarCurrent = undefined;   // the key of the toolbar's tab stop
  // How the menu on its way was asked for: {byKey, back (where the focus returns)}.
  #menuOpener = null;

  // The view: server ids to nodes and back.
  #frame;
  #doc = null;
  #frameReady;
  #nodes = new Map();
  #ids = new WeakMap();
  #bodyId = BODY_ID;
  #lastSelection = '';
  #selectionTimer = undefined;

  // Chrome around the view.
  #toolbar;
  #status;
  #overlay;
  #message;
  #connection;
  #menu = null;
  #forms = new Map();
  #dialog = null;
  // For each dialog field the number of the last change the person made to it.
  #fieldSeq = new Map();
  #dialogBack = null;      // where the focus was when the message box opened
  // The chrome's texts: English until the server's ready brings the page's language.
  #texts = { ...PAGE_TEXTS };

  constructor() {
    super();
    this.#internals = this.attachInternals();
    this.#root = this.attachShadow({ mode: 'open' });
    const doc = document;
    this.#root.append(el(doc, 'link', { rel: 'stylesheet', href: STYLES_URL.href }));
    this.#toolbar = el(doc, 'div', { class: 'q-toolbar', role: 'toolbar', 'aria-label': PAGE_TEXTS.pgToolbar });
    this.#toolbar.addEventListener('keydown', (event) => this.#toolbarKey(event));
    // The toolbar's tab stop follows the button the person last went to.
    this.#toolbar.addEventListener('focusin', (event) => {
      if (event.target.classList?.contains('q-button')) this.#rovingStop(event.target.dataset.key);
    });
    this.#frame = el(doc, 'iframe', { class: 'q-surface', title: PAGE_TEXTS.pgSurface });
    // Same origin so the element can build and watch the view; never scripts.
    this.#frame.setAttribute('sandbox', 'allow-same-origin');
    this.#status = el(doc, 'div', { class: 'q-status', 'aria-live': 'polite' });
    this.#message = el(doc, 'div', { class: 'q-message', role: 'alert', hidden: true });
    this.#overlay = el(doc, 'div', { class: 'q-overlay' });
    this.#connection = el(doc, 'div', { class: 'q-connection', role: 'status' });
    this.#root.append(el(doc, 'div', { class: 'q-editor' }, [
      this.#toolbar, this.#frame, this.#status, this.#message, this.#overlay, this.#connection,
    ]));
    this.addEventListener('focusin', () => this.#entered());
    this.addEventListener('focusout', () => this.#mayHaveLeft());
  }

  // Focus came into the element: into its chrome (focusin) or the view's frame (whose
  // window has the focus events).
  #entered() {
    if (this.#focused) return;
    this.#focused = true;
    this.#valueAtFocus = this.#value;
  }

  // Focus moving inside the element (the view, a dialog) or away from the window is not
  // leaving: after the move the element is still the page's active element.
  #mayHaveLeft() {
    setTimeout(() => {
      if (!this.#focused || document.activeElement === this) return;
      this.#focused = false;
      if (this.#awaitingPush) this.#changeOnPush = true;
      else this.#fireChangeIfChanged();
    }, 0);
  }

  connectedCallback() {
    window.addEventListener('beforeunload', this.#warnBeforeUnload);
    window.addEventListener('pagehide', this.#leave);
    window.addEventListener('pageshow', this.#back);
    if (this.#closed) return;
    if (this.#frameReady) {
      // Moved within the page (a host's framework re-rendering its form): the frame loaded
      // afresh, so the view is built again from a resumed connection's whole state.
      if (this.#frame.contentDocument !== this.#doc) {
        this.#frameReady = this.#prepareFrame();
        if (this.#session !== null) {
          this.#predictions = [];
          this.#serverTexts.clear();
          this.#connect();
        }
      }
      return;
    }
    this.#initialValue = this.#readFirstValue();
    if (this.#helloValue === null) {
      this.#helloValue = this.#initialValue;
      this.#value = this.#initialValue;
    }
    this.#internals.setFormValue(this.#value);
    this.#updateValidity();
    this.#frameReady = this.#prepareFrame();
    this.#watchForm();
    this.#connect();
  }

  disconnectedCallback() {
    window.removeEventListener('beforeunload', this.#warnBeforeUnload);
    window.removeEventListener('pagehide', this.#leave);
    window.removeEventListener('pageshow', this.#back);
    // Taken out of the page for good, unless it comes back in the same task (moved).
    setTimeout(() => {
      if (this.isConnected || this.#closed) return;
      this.#closed = true;
      clearTimeout(this.#tokenTimer);
      clearTimeout(this.#reconnectTimer);
      if (this.#socket) this.#socket.close(1000, 'element removed');
    }, 0);
  }

  // The person left the page: the server ends the session now rather than wait for a
  // page that will not come back.
  #leave = () => {
    if (this.#closed) return;
    this.#closed = true;
    this.#hiddenAway = true;
    clearTimeout(this.#reconnectTimer);
    this.#reconnectTimer = undefined;
    if (this.#socket) this.#socket.close(1000, 'page left');
  };

  // A page brought back from the browser's cache starts a new session with what it held.
  #back = (event) => {
    if (!event.persisted || !this.#hiddenAway || !this.isConnected) return;
    this.#hiddenAway = false;
    this.#closed = false;
    this.#restore(null);
    this.#connect();
  };

  #hiddenAway = false;

  // Leaving the page while edits are still on their way to the server asks the person.
  #warnBeforeUnload = (event) => {
    if (!this.#unsavedEdits()) return;
    event.preventDefault();
    event.returnValue = '';
  };

  #unsavedEdits() {
    return this.#held.some((entry) => entry.seq > this.#acked && !QUIET.has(entry.message.type));
  }

  // --- a draft kept in the page's storage (the autosave attribute) ---

  #draftKey() {
    const name = this.getAttribute('autosave') || this.getAttribute('name') || this.id || '';
    return `quillet-draft:${location.pathname}:${name}`;
  }

  #saveDraft() {
    if (!this.hasAttribute('autosave')) return;
    try {
      localStorage.setItem(this.#draftKey(), JSON.stringify({ html: this.#value, time: Date.now() }));
    } catch {
      // Storage full or refused: the draft is a convenience, the server holds the document.
    }
  }

  #dropDraft() {
    if (!this.hasAttribute('autosave')) return;
    try {
      localStorage.removeItem(this.#draftKey());
    } catch {
      // As above.
    }
  }

  // A draft left by a page closed before its form was sent is offered back once.
  #offerDraft() {
    if (!this.hasAttribute('autosave') || this.#draftOffered) return;
    this.#draftOffered = true;
    let draft = null;
    try {
      draft = JSON.parse(localStorage.getItem(this.#draftKey()) ?? 'null');
    } catch {
      draft = null;
    }
    if (!draft || typeof draft.html !== 'string' || draft.html === this.#value) return;
    const doc = document;
    const when = new Date(Number(draft.time) || Date.now()).toLocaleString();
    const bar = el(doc, 'div', { class: 'q-draft', role: 'alert' }, [
      el(doc, 'span', { text: this.#text('pgDraft', when) }),
    ]);
    const restore = el(doc, 'button', { type: 'button', text: this.#text('pgDraftRestore') });
    const discard = el(doc, 'button', { type: 'button', text: this.#text('pgDraftDiscard') });
    restore.addEventListener('click', () => {
      bar.remove();
      this.value = draft.html;
      this.#edited = true;
      this.dispatchEvent(new InputEvent('input', { bubbles: true, composed: true }));
    });
    discard.addEventListener('click', () => {
      bar.remove();
      this.#dropDraft();
    });
    bar.append(restore, discard);
    this.#root.querySelector('.q-editor').prepend(bar);
  }

  #draftOffered = false;

  // --- the textarea-like surface ---

  get value() {
    return this.#value;
  }

  set value(html) {
    this.#value = String(html ?? '');
    this.#internals.setFormValue(this.#value);
    this.#updateValidity();
    // A script's write is not the person's change: no input, and no change on leaving.
    this.#edited = false;
    this.#valueAtFocus = this.#value;
    if (!this.#send({ type: 'set-value', html: this.#value }) && !this.#closed) {
      this.#helloValue = this.#value;
    }
  }

  get form() {
    return this.#internals.form;
  }

  get name() {
    return this.getAttribute('name');
  }

  set name(name) {
    this.setAttribute('name', name);
  }

  get defaultValue() {
    return this.#initialValue;
  }

  get readOnly() {
    return this.hasAttribute('readonly');
  }

  set readOnly(on) {
    this.toggleAttribute('readonly', !!on);
  }

  get required() {
    return this.hasAttribute('required');
  }

  set required(on) {
    this.toggleAttribute('required', !!on);
  }

  get disabled() {
    return this.hasAttribute('disabled');
  }

  set disabled(on) {
    this.toggleAttribute('disabled', !!on);
  }

  get labels() {
    return this.#internals.labels;
  }

  get validity() {
    return this.#internals.validity;
  }

  get validationMessage() {
    return this.#internals.validationMessage;
  }

  get willValidate() {
    return this.#internals.willValidate;
  }

  checkValidity() {
    return this.#internals.checkValidity();
  }

  reportValidity() {
    return this.#internals.reportValidity();
  }

  setCustomValidity(message) {
    this.#customError = String(message ?? '');
    this.#updateValidity();
  }

  attributeChangedCallback(name) {
    if (name === 'readonly') this.#applyLock();
    if (name === 'required') this.#updateValidity();
  }

  get type() {
    return this.localName;
  }

  // The session id the server gave (pictures are fetched under it).
  get session() {
    return this.#session;
  }

  // Sends a picture from the person's machine into the session; the name it has there.
  async #uploadFile(file) {
    if (!this.#session) throw new Error(this.#text('pgNotConnected'));
    const url = new URL('upload', MODULE_URL);
    url.searchParams.set('s', this.#session);
    url.searchParams.set('route', this.#route);
    url.searchParams.set('name', file.name);
    const response = await fetch(url, { method: 'POST', body: file, credentials: 'same-origin' });
    if (!response.ok) {
      const why = { 413: 'pgTooLarge', 415: 'pgNotPicture' };
      throw new Error(this.#text(why[response.status] ?? 'pgNotSent', file.name, response.status));
    }
    const { name } = await response.json();
    if (typeof name !== 'string') throw new Error(this.#text('pgNotTaken'));
    return name;
  }

  // TextHTML read fresh from the control.
  fetchValue() {
    const req = this.#nextRequest++;
    return new Promise((resolve, reject) => {
      if (!this.#send({ type: 'get-value', req })) {
        reject(new Error(this.#text('pgNotConnected')));
        return;
      }
      this.#pending.set(req, { resolve, reject });
    });
  }

  formResetCallback() {
    this.value = this.#initialValue;
  }

  formDisabledCallback(disabled) {
    this.#formDisabled = disabled;
    this.toggleAttribute('aria-disabled', disabled);
    this.#applyLock();
  }

  // Disabled (itself or by its fieldset) or read-only: the person can read and select, not
  // edit; the server is told too and refuses editing messages.
  #locked() {
    return this.#formDisabled || this.hasAttribute('readonly') || this.#readOnly;
  }

  #applyLock() {
    const locked = this.#locked();
    this.toggleAttribute('aria-readonly', this.hasAttribute('readonly'));
    if (this.#doc?.body) {
      this.#doc.body.contentEditable = locked || this.#closed ? 'false' : 'true';
      this.#doc.body.setAttribute('aria-readonly', String(locked || this.#closed));
    }
    this.#renderToolbar(this.#toolbarModel);
    if (this.#lockSent !== null && this.#lockSent !== locked &&
        this.#send({ type: 'readonly', value: locked })) {
      this.#lockSent = locked;
    }
  }

  // A document that must not be empty is invalid while it is (the browser's own message);
  // a script's custom message applies on top.
  #updateValidity() {
    const missing = this.hasAttribute('required') && isEmptyDocument(this.#value);
    if (!missing && !this.#customError) {
      this.#internals.setValidity({});
      return;
    }
    const flags = { valueMissing: missing, customError: !!this.#customError };
    this.#internals.setValidity(flags, this.#customError || valueMissingMessage(), this.#frame);
  }

  // A value from the server: an answer to get-value or one it pushed after the document
  // changed (input: the person changed it).
  #takeValue(message) {
    if (typeof message.ack === 'number' && message.ack >= this.#valueAck) {
      this.#valueAck = message.ack;
      this.#valueAt = message.at ?? null;
      this.#trimHeld();
    }
    if (typeof message.html === 'string') {
      this.#value = message.html;
      this.#internals.setFormValue(message.html);
      this.#updateValidity();
    }
    if (message.req !== undefined) return;
    this.#awaitingPush = false;
    if (message.input === true) {
      this.#saveDraft();
      this.#edited = true;
      this.dispatchEvent(new InputEvent('input', { bubbles: true, composed: true }));
    }
    if (this.#changeOnPush) {
      this.#changeOnPush = false;
      this.#fireChangeIfChanged();
    }
  }

  #fireChangeIfChanged() {
    if (!this.#edited || this.#value === this.#valueAtFocus) return;
    this.#edited = false;
    this.#valueAtFocus = this.#value;
    this.dispatchEvent(new Event('change', { bubbles: true }));
  }

  formStateRestoreCallback(state) {
    if (typeof state === 'string') this.value = state;
  }

  #readFirstValue() {
    if (this.hasAttribute('value')) return this.getAttribute('value');
    const template = this.querySelector(':scope > template');
    // A template's content is inert: its markup is read, nothing in it runs or loads.
    return template ? template.innerHTML : '';
  }

  #helloParams() {
    const params = {};
    for (const { name, value } of this.attributes) {
      if (isOwnAttribute(name.toLowerCase())) continue;
      // A locale that is neither a tag nor a document never leaves the page: English.
      if (name.toLowerCase() === 'locale' && !isLocaleValue(value)) continue;
      params[bagName(name)] = value;
    }
    return params;
  }

  // The token the connection carries: the attribute's, or one from token-url that is still
  // good (fetched anew near its expiry); null when the page gives neither.
  async #currentToken() {
    if (this.hasAttribute('token')) return this.getAttribute('token');
    const source = this.getAttribute('token-url');
    if (!source) return null;
    if (this.#token && this.#tokenExpires - Date.now() > TOKEN_MARGIN_MS) return this.#token;
    const response = await fetch(new URL(source, document.baseURI), {
      credentials: 'include', cache: 'no-store', headers: { Accept: 'application/json, text/plain' },
    });
    if (!response.ok) throw new Error(`the page's token address answered ${response.status}`);
    const text = (await response.text()).trim();
    let token = text;
    if (text.startsWith('{')) token = JSON.parse(text).token;
    if (typeof token !== 'string' || token === '') throw new Error('the page\'s token address gave no token');
    this.#token = token;
    this.#tokenExpires = tokenExpiry(token);
    clearTimeout(this.#tokenTimer);
    if (Number.isFinite(this.#tokenExpires)) {
      const renewIn = Math.max(this.#tokenExpires - Date.now() - 2 * TOKEN_MARGIN_MS, TOKEN_MARGIN_MS);
      this.#tokenTimer = setTimeout(() => {
        if (!this.#closed) this.#currentToken().catch(() => {});
      }, renewIn);
    }
    return token;
  }

  #secret() {
    return this.getAttribute('secret') ??
      document.querySelector('meta[name="quillet-secret"]')?.content ?? '';
  }

  #watchForm() {
    const form = this.#internals.form;
    if (!form) return;
    watchSubmissions(form);
    // A sent form keeps no draft.
    form.addEventListener('submit', () => this.#dropDraft());
  }

  // --- connection ---

  async #connect() {
    const url = new URL('ws', MODULE_URL);
    url.protocol = MODULE_URL.protocol === 'https:' ? 'wss:' : 'ws:';
    let token;
    try {
      token = await this.#currentToken();
    } catch (error) {
      if (this.#session !== null) return this.#reconnectLater();
      this.#lost(`The editor could not get its token: ${error.message}.`);
      return;
    }
    if (this.#closed) return;
    if (token !== null) url.searchParams.set('token', token);
    else url.searchParams.set('secret', this.#secret());
    // Every request of this element carries one routing key: a load balancer keeps them
    // on the server that holds its session.
    url.searchParams.set('route', this.#route);
    // A page coming back names its session (a load balancer routes by it) and its key.
    const resuming = this.#session !== null && this.#resumeKey !== null && !this.#restoring;
    if (resuming) {
      url.searchParams.set('resume', this.#session);
      url.searchParams.set('key', this.#resumeKey);
    }
    let socket;
    try {
      socket = new WebSocket(url);
    } catch (error) {
      this.#lost(`The editor could not connect: ${error.message}`);
      return;
    }
    this.#socket = socket;
    this.#live = false;
    socket.addEventListener('open', () => {
      if (this.#socket !== socket) return;
      if (!resuming) this.#hello();
    });
    socket.addEventListener('message', (event) => {
      if (this.#socket !== socket) return;
      let message;
      try {
        message = JSON.parse(event.data);
      } catch {
        this.#showMessage(this.#text('pgUnreadable'));
        return;
      }
      this.#receive(message);
    });
    let opened = false;
    socket.addEventListener('open', () => { opened = true; });
    socket.addEventListener('close', () => {
      if (this.#socket !== socket) return;
      this.#socket = null;
      this.#live = false;
      if (this.#closed) return;
      if (this.#refusal !== null) return this.#lost(this.#refusal);
      // A page that had its editor keeps it: typing goes on while it reconnects.
      if (this.#session !== null) return this.#reconnectLater();
      this.#lost(this.#text(opened ? 'pgLost' : 'pgNoConnection'));
    });
  }

  // The first message of a new session: the page's params and the value to start from.
  #hello() {
    this.#socket.send(JSON.stringify({ type: 'hello', params: this.#helloParams(), value: this.#helloValue }));
  }

  #reconnectLater() {
    if (this.#closed || this.#reconnectTimer !== undefined) return;
    this.classList.add('q-reconnecting');
    this.#root.querySelector('.q-editor').classList.add('q-reconnecting');
    this.#connection.textContent = this.#text('pgReconnecting');
    const wait = RECONNECT_DELAYS_MS[Math.min(this.#attempts, RECONNECT_DELAYS_MS.length - 1)];
    ++this.#attempts;
    // Past a few quick tries the person hears of it; the element keeps trying.
    if (this.#attempts === LOST_AFTER_ATTEMPTS) {
      this.#showMessage(this.#text('pgLostKept'));
    }
    this.#reconnectTimer = setTimeout(() => {
      this.#reconnectTimer = undefined;
      if (!this.#closed) this.#connect();
    }, wait);
  }

  #connected() {
    if (this.#attempts >= LOST_AFTER_ATTEMPTS) this.#message.hidden = true;
    this.#attempts = 0;
    this.classList.remove('q-reconnecting');
    this.#root.querySelector('.q-editor').classList.remove('q-reconnecting');
    this.#connection.textContent = '';
  }

  // The server holds the session again: what it did not handle goes again, in order.
  #resumed(ack) {
    this.#live = true;
    this.#connected();
    this.#acknowledge(ack);
    for (const entry of this.#held) {
      if (entry.seq <= this.#acked) continue;
      this.#socket.send(JSON.stringify(entry.message));
      entry.sent = true;
    }
    for (const req of this.#pending.keys()) this.#socket.send(JSON.stringify({ type: 'get-value', req }));
  }

  // The server no longer holds the session (restarted, expired, or moving away): a new
  // one starts from the last value the page holds, and the edits it did not include are
  // made again on top, their places named by path.
  #restore(base) {
    if (base) {
      this.#value = base.html;
      if (typeof base.ack === 'number') this.#valueAck = Math.max(this.#valueAck, base.ack);
      if (base.at) this.#valueAt = base.at;
    }
    this.#restoring = true;
    this.#helloValue = this.#value;
    this.#acked = this.#valueAck;
    this.#trimHeld();
  }

  // After a new session's ready: the held edits go again with portable places.
  #replay() {
    this.#restoring = false;
    const replays = [];
    if (this.#valueAt) replays.push({ type: 'select', anchor: this.#valueAt.anchor, focus: this.#valueAt.focus });
    for (const entry of this.#held) {
      if (entry.seq <= this.#valueAck) continue;
      const message = { ...entry.message };
      if (entry.at) Object.assign(message, entry.at);
      entry.message = message;
      entry.sent = true;
      replays.push(message);
    }
    for (const message of replays) this.#socket.send(JSON.stringify(message));
    for (const req of this.#pending.keys()) this.#socket.send(JSON.stringify({ type: 'get-value', req }));
    this.#showMessage(this.#text('pgRestored'), RESTORED_SHOWN_MS);
  }

  // The server handled every numbered message up to ack.
  #acknowledge(ack) {
    if (typeof ack !== 'number' || ack <= this.#acked) return;
    this.#acked = ack;
    this.#trimHeld();
    this.#showPending();
  }

  // The host's page may show that edits are on their way (class q-pending on the element).
  #showPending() {
    this.classList.toggle('q-pending', this.#unsavedEdits());
    this.classList.toggle('q-waiting', this.#acked < this.#blindUntil);
  }

  // A numbered message stays held until the server handled it and a value reflecting it
  // came (a new session starts from that value).
  #trimHeld() {
    const keep = Math.min(this.#acked, this.#valueAck);
    let drop = 0;
    while (drop < this.#held.length && this.#held[drop].seq <= keep) ++drop;
    if (this.#held.length - drop > HELD_LIMIT) drop = this.#held.length - HELD_LIMIT;
    if (drop > 0) this.#held.splice(0, drop);
  }

  #unconfirmed() {
    return this.#held.length > 0 && this.#held[this.#held.length - 1].seq > this.#acked;
  }

  #lost(text) {
    this.#closed = true;
    clearTimeout(this.#reconnectTimer);
    this.classList.add('q-lost');
    this.#root.querySelector('.q-editor').classList.add('q-lost');
    this.#showMessage(text);
    for (const { reject } of this.#pending.values()) reject(new Error(text));
    this.#pending.clear();
    this.#closeMenu();
    if (this.#doc?.body) this.#doc.body.contentEditable = 'false';
    this.dispatchEvent(new CustomEvent('quillet-lost', { detail: { message: text } }));
  }

  #messageTimer = 0;

  // The chrome's text for key in the page's language, "%1" and "%2" replaced by args.
  #text(key, ...args) {
    const text = this.#texts[key] ?? PAGE_TEXTS[key] ?? key;
    return text.replace(/%([12])/g, (match, n) => String(args[n - 1] ?? match));
  }

  // The texts the server's ready brings: strings of known keys only.
  #takeTexts(texts) {
    if (!texts || typeof texts !== 'object') return;
    for (const key of Object.keys(PAGE_TEXTS)) {
      if (typeof texts[key] === 'string' && texts[key] !== '') this.#texts[key] = texts[key];
    }
    this.#frame.title = this.#text('pgSurface');
    this.#toolbar.setAttribute('aria-label', this.#text('pgToolbar'));
    if (this.#doc?.body) this.#nameView(this.#doc.body);
  }

  // Shows text in the element; for ms milliseconds, or for good without ms.
  #showMessage(text, ms) {
    clearTimeout(this.#messageTimer);
    this.#message.textContent = text;
    this.#message.hidden = false;
    if (ms && !this.#closed) {
      this.#messageTimer = setTimeout(() => { this.#message.hidden = true; }, ms);
    }
  }

  // Sends a message; a numbered one is held (and goes later) while the connection is
  // down. False when the editor has no session yet (nothing was sent or held).
  #send(message, predicted = false) {
    if (this.#closed) return false;
    // A selection the person just made goes first, so the action applies to it.
    if (ACTS_AT_SELECTION.has(message.type)) {
      clearTimeout(this.#selectionTimer);
      this.#selectionTimer = undefined;
      this.#reportSelection();
    }
    if (!SEQUENCED.has(message.type)) {
      if (!this.#live) return false;
      this.#socket.send(JSON.stringify(message));
      return true;
    }
    if (this.#session === null) return false;
    const last = this.#held[this.#held.length - 1];
    // Selections made while the connection is down: only the last one matters (one that
    // went out may have been handled, and keeps its number).
    if (message.type === 'select' && !this.#live && last?.message.type === 'select' && !last.sent) {
      this.#held.pop();
      --this.#seq;
    }
    const seq = ++this.#seq;
    if (message.type === 'select') this.#formatMayWait = false;
    else if (COMMANDS.has(message.type) && this.#doc?.getSelection()?.isCollapsed) this.#formatMayWait = true;
    if (!predicted && !QUIET.has(message.type)) {
      this.#blindUntil = seq;
      this.classList.add('q-waiting');
    }
    const entry = { seq, message: { ...message, seq }, at: this.#portableFields(message) };
    this.#held.push(entry);
    if (!QUIET.has(message.type)) this.classList.add('q-pending');
    if (this.#held.length > HELD_LIMIT) this.#trimHeld();
    if (this.#live) {
      this.#socket.send(JSON.stringify(entry.message));
      entry.sent = true;
    }
    return true;
  }

  // The places a message names, as paths: what a new session's replay sends instead of
  // this session's node ids.
  #portableFields(message) {
    const body = this.#doc?.body;
    if (!body) return null;
    const place = (point) => {
      const dom = point && this.#domPoint(point);
      return dom ? portableOf(body, dom[0], dom[1]) : null;
    };
    switch (message.type) {
      case 'select':
        if (message.at) return { anchor: message.at.anchor, focus: message.at.focus };
        return { anchor: place(message.anchor), focus: place(message.focus) };
      case 'input':
        if (!message.anchor) return null;
        return { anchor: place(message.anchor), focus: place(message.focus) };
      case 'select-control': {
        const node = this.#nodeFor(message.node);
        if (!node?.parentNode) return null;
        return { node: portableOf(body, node.parentNode, Array.prototype.indexOf.call(node.parentNode.childNodes, node)) };
      }
      case 'context':
        return message.node === undefined ? null : { at: place([message.node, message.offset]) };
      default:
        return null;
    }
  }

  async #receive(message) {
    switch (message.type) {
      case 'ready':
        this.#session = message.session ?? null;
        this.#resumeKey = message.key ?? null;
        if (Number.isSafeInteger(message.maxMessage)) this.#maxMessage = message.maxMessage;
        this.#live = true;
        this.#takeTexts(message.texts);
        this.#connected();
        if (message.readOnly === true) this.#showReadOnly();
        this.#lockSent = false;
        if (this.#restoring) this.#replay();
        this.#applyLock();
        this.#offerDraft();
        this.dispatchEvent(new CustomEvent('quillet-ready'));
        break;
      case 'resumed':
        this.#resumed(message.ack);
        break;
      case 'gone':
        // This server does not hold the session: a new one starts here.
        this.#restore(null);
        this.#hello();
        break;
      case 'moving':
        // The server is going away: the document moves to another one with what it had.
        this.#restore({ html: String(message.html ?? this.#value), ack: message.ack, at: message.at });
        this.#socket?.close(1000, 'moving');
        break;
      case 'state':
        await this.#frameReady;
        this.#applyState(message);
        break;
      case 'value': {
        const waiter = this.#pending.get(message.req);
        this.#pending.delete(message.req);
        this.#takeValue(message);
        waiter?.resolve(this.#value);
        break;
      }
      case 'error':
        // The server refused the page itself (its origin or token): told for good.
        if (message.moving === true) {
          // A server that is going away takes no session: another one will.
          this.#restore(null);
          break;
        }
        if (message.fatal === true) {
          this.#refusal = String(message.message ?? 'The editor server refused this page.');
          this.#showMessage(this.#refusal);
          break;
        }
        // A refused action (say, typing while a dialog waits) is told for a moment.
        this.#showMessage(String(message.message ?? this.#text('pgServerError')), ERROR_SHOWN_MS);
        break;
      default:
        break;
    }
  }

  // The document is only shown: no typing, no toolbar.
  #showReadOnly() {
    this.#readOnly = true;
    this.classList.add('q-readonly');
    this.#root.querySelector('.q-editor').classList.add('q-readonly');
    if (this.#doc?.body) this.#doc.body.contentEditable = 'false';
  }

  #applyState(state) {
    // A selection the person made that is not reported yet is theirs, not the server's.
    if (state.view || state.selection) this.#flushSelection();
    if (state.edited) this.#awaitingPush = true;
    if (state.toolbar) this.#renderToolbar(state.toolbar);
    // A prediction the server answered without changing the view (it refused the typing)
    // comes out too.
    const confirming = typeof state.ack === 'number' && this.#predictions.some((p) => p.seq <= state.ack);
    if (state.view || confirming) {
      // The server's view goes under the typing it has not confirmed yet, and the caret
      // stays where the person has it.
      const body = this.#doc.body;
      const caret = this.#keptSelection();
      const shown = () => body.textContent.replaceAll('\u00a0', ' ');
      const predicted = this.#predictions.length > 0 ? shown() : null;
      this.#withdrawPredictions();
      if (state.view) this.#applyView(state.view);
      this.#acknowledge(state.ack);
      this.#dropConfirmedPredictions();
      this.#reapplyPredictions();
      // A prediction the server did not bear out: no more guessing until it caught up.
      if (!this.#unconfirmed()) this.#predicting = predicted === null || predicted === shown();
      if (state.selection) this.#serverSelection = state.selection;
      if (caret && !this.#unconfirmed() && !state.selection && this.#serverSelection) {
        // Everything confirmed and the server's selection unchanged: it still stands, by its
        // nodes (a place counted from the block would move when a block came before it).
        this.#applySelection(this.#serverSelection);
      } else if (caret && (this.#unconfirmed() || !state.selection)) this.#restoreSelection(caret);
    } else {
      this.#acknowledge(state.ack);
      this.#dropConfirmedPredictions();
    }
    if (state.selection) this.#serverSelection = state.selection;
    // The server's selection is the person's only once it handled all they did.
    if (state.selection && !this.#unconfirmed()) this.#applySelection(state.selection);
    else if (state.view) this.#lastSelection = this.#selectionKey();
    if ('menu' in state) this.#renderMenu(state.menu);
    const hadWindows = this.#hasWindows();
    if ('forms' in state) this.#renderForms(state.forms ?? []);
    if ('dialog' in state) this.#renderDialog(state.dialog);
    this.#holdWindows();
    // The person goes on typing where they were when the last dialog closes.
    if (hadWindows && !this.#hasWindows() && !this.#closed) this.#doc?.body.focus({ preventScroll: true });
    if ('status' in state) this.#status.textContent = state.status ?? '';
    this.dispatchEvent(new CustomEvent('quillet-state', { detail: { view: !!state.view } }));
  }

  #hasWindows() {
    return this.#forms.size > 0 || this.#dialog !== null;
  }

  // While a modal window is open the rest of the editor is out of reach (of the mouse, the
  // keyboard and a screen reader); a focus lost with a closed window goes to the topmost
  // one left: where it was before a message box, or the window's first control.
  #holdWindows() {
    const modal = this.#dialog !== null || [...this.#forms.values()].some((view) => view.backdrop);
    this.#toolbar.inert = modal;
    this.#frame.inert = modal;
    const lost = !document.activeElement || document.activeElement === document.body;
    const top = this.#dialog?.querySelector('.q-form') ??
      [...this.#forms.values()].map((view) => view.window).findLast((window) => window.classList.contains('q-topmost'));
    if (!lost || !top) return;
    const back = this.#dialogBack;
    if (back?.isConnected && top.contains(back)) back.focus({ preventScroll: true });
    else top.querySelector('input, select, textarea, button:not(.q-close)')?.focus({ preventScroll: true });
  }

  // --- toolbar ---

  #renderToolbar(buttons) {
    this.#toolbarModel = buttons;
    const locked = this.#locked();
    const doc = document;
    // Buttons are kept across renders (by key), so that the one with the focus keeps it.
    const known = new Map([...this.#toolbar.querySelectorAll('.q-button')].map((node) => [node.dataset.key, node]));
    const nodes = [];
    for (const button of buttons) {
      if (button.visible === false) continue;
      if (button.kind === 'separator') {
        // Only between buttons: none at the start, none twice in a row.
        if (nodes.length > 0 && !nodes.at(-1).classList.contains('q-separator')) {
          nodes.push(el(doc, 'span', { class: 'q-separator', role: 'separator', 'aria-orientation': 'vertical' }));
        }
        continue;
      }
      const key = String(button.key ?? '');
      const kind = button.kind ?? 'button';
      let node = known.get(key);
      if (!node || node.dataset.kind !== kind) node = this.#toolbarButton(key, kind);
      known.delete(key);
      node.title = button.tip ?? '';
      node.disabled = button.enabled === false || locked;
      node.setAttribute('aria-label', button.tip || key);
      if (kind === 'check' || kind === 'group') node.setAttribute('aria-pressed', button.pressed ? 'true' : 'false');
      else node.removeAttribute('aria-pressed');
      let caption = node.querySelector('.q-caption');
      if (button.caption) {
        if (!caption) {
          caption = el(doc, 'span', { class: 'q-caption' });
          node.insertBefore(caption, node.querySelector('.q-arrow'));
        }
        caption.textContent = button.caption;
      } else {
        caption?.remove();
      }
      nodes.push(node);
    }
    if (nodes.at(-1)?.classList.contains('q-separator')) nodes.pop();
    // Only what changed moves: a node taken out of the page loses the focus.
    const had = this.#toolbar.contains(this.#root.activeElement) ? this.#root.activeElement : null;
    nodes.forEach((node, at) => {
      if (this.#toolbar.children[at] !== node) this.#toolbar.insertBefore(node, this.#toolbar.children[at] ?? null);
    });
    while (this.#toolbar.children.length > nodes.length) this.#toolbar.lastElementChild.remove();
    this.#rovingStop(had?.dataset.key);
    if (had && this.#root.activeElement !== had) this.#toolbarStop()?.focus({ preventScroll: true });
  }

  #toolbarButton(key, kind) {
    const doc = document;
    const node = el(doc, 'button', {
      type: 'button', class: `q-button q-kind-${kind}`, 'data-key': key, 'data-kind': kind, tabIndex: -1,
    });
    if (/^[A-Za-z0-9]+$/.test(key)) {
      node.append(el(doc, 'img', { src: new URL(`${key}.svg`, ICONS_URL).href, alt: '' }));
    }
    if (kind === 'menu') {
      node.setAttribute('aria-haspopup', 'menu');
      node.setAttribute('aria-expanded', 'false');
      node.append(el(doc, 'span', { class: 'q-arrow', 'aria-hidden': 'true' }));
    }
    node.addEventListener('mousedown', (event) => event.preventDefault());
    // A click from the keyboard (Enter, Space: detail 0) opens a menu with its first entry
    // active.
    node.addEventListener('click', (event) => this.#pressButton(node, event.detail === 0));
    return node;
  }

  #pressButton(node, byKey) {
    if (this.#locked() || node.disabled) return;
    if (node.dataset.kind === 'menu') this.#menuOpener = { byKey, back: byKey ? node : null };
    this.#send({ type: 'click', key: node.dataset.key });
  }

  // The toolbar is one stop in the tab order: the button last moved to, or the first one
  // that can be pressed.
  #rovingStop(key) {
    const enabled = [...this.#toolbar.querySelectorAll('.q-button:not(:disabled)')];
    if (key !== undefined) this.#toolbarCurrent = key;
    const stop = enabled.find((node) => node.dataset.key === this.#toolbarCurrent) ?? enabled[0] ?? null;
    for (const node of this.#toolbar.querySelectorAll('.q-button')) node.tabIndex = node === stop ? 0 : -1;
    return stop;
  }

  #toolbarStop() {
    return this.#toolbar.querySelector('.q-button[tabindex="0"]');
  }

  // Keys in the toolbar: arrows move between the buttons, Home and End to the ends,
  // ArrowDown opens a button's menu, Escape goes back to the text.
  #toolbarKey(event) {
    if (this.#menu && this.#menuKey(event)) {
      event.preventDefault();
      return;
    }
    const enabled = [...this.#toolbar.querySelectorAll('.q-button:not(:disabled)')];
    const at = enabled.indexOf(event.target);
    const moveTo = (to) => {
      const node = enabled[(to + enabled.length) % enabled.length];
      if (!node) return;
      this.#rovingStop(node.dataset.key);
      node.focus();
    };
    switch (event.key) {
      case 'ArrowRight':
        moveTo(at + 1);
        break;
      case 'ArrowLeft':
        moveTo(at < 0 ? 0 : at - 1);
        break;
      case 'Home':
        moveTo(0);
        break;
      case 'End':
        moveTo(enabled.length - 1);
        break;
      case 'ArrowDown':
      case 'ArrowUp':
        if (event.target?.dataset?.kind !== 'menu') return;
        this.#pressButton(event.target, true);
        break;
      case 'Escape':
        this.#focusText();
        break;
      default:
        return;
    }
    event.preventDefault();
  }

  // Focus back in the text, the caret where it was.
  #focusText() {
    if (!this.#doc?.body) return;
    const caret = this.#keptSelection();
    this.#doc.body.focus({ preventScroll: true });
    if (caret) this.#restoreSelection(caret);
  }

  // --- the view ---

  #prepareFrame() {
    return new Promise((resolve) => {
      this.#frame.addEventListener('load', () => {
        this.#doc = this.#frame.contentDocument;
        this.#hookView(this.#doc);
        resolve();
      }, { once: true });
      // Nothing from the content may run or load from elsewhere even if something slipped
      // through: only the server's pictures and inline styles.
      const policy = `default-src 'none'; img-src ${MODULE_URL.origin}; ` +
        "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'";
      this.#frame.srcdoc = '<!DOCTYPE html><html><head>' +
        `<meta http-equiv="Content-Security-Policy" content="${policy}">` +
        '</head><body></body></html>';
    });
  }

  #applyView(view) {
    if (view.full) this.#buildFull(view.full);
    for (const splice of view.splice ?? []) this.#applySplice(splice);
  }

  #buildFull(full) {
    const doc = this.#doc;
    this.#nodes.clear();
    this.#ids = new WeakMap();
    this.#serverSelection = null;
    this.#bodyId = full.i ?? BODY_ID;
    // Keep only the policy meta; the rest of the head comes from the server's styles.
    const head = doc.head;
    for (const node of [...head.childNodes]) {
      if (!(node.nodeName === 'META' && node.httpEquiv)) node.remove();
    }
    head.append(el(doc, 'style', { text: VIEW_BASE_STYLE }));
    for (const css of full.head ?? []) head.append(el(doc, 'style', { text: cleanSheet(css) }));
    const body = doc.body;
    for (const { name } of [...body.attributes]) body.removeAttribute(name);
    for (const [name, value] of full.bodyAttrs ?? []) this.#setAttribute(body, name, value);
    body.contentEditable = this.#locked() || this.#closed ? 'false' : 'true';
    body.spellcheck = false;
    this.#nameView(body);
    this.#remember(this.#bodyId, body);
    body.replaceChildren(...(full.children ?? []).map((node) => this.#build(node)));
  }

  // The text is a multi-line text box to a screen reader, named as the element is (its
  // aria-label or its label), else by what it is.
  #nameView(body) {
    const label = this.getAttribute('aria-label') ||
      [...(this.#internals.labels ?? [])].map((node) => node.textContent.trim()).join(' ') || this.#text('pgDocument');
    body.setAttribute('role', 'textbox');
    body.setAttribute('aria-multiline', 'true');
    body.setAttribute('aria-label', label);
    body.setAttribute('aria-readonly', String(this.#locked() || this.#closed));
  }

  #remember(id, node) {
    this.#nodes.set(id, node);
    this.#ids.set(node, id);
  }

  #forget(node) {
    const id = this.#ids.get(node);
    if (id !== undefined && this.#nodes.get(id) === node) this.#nodes.delete(id);
    for (const child of node.childNodes) this.#forget(child);
  }

  // parentTag: the element the node goes into (a style element's text is a style sheet).
  #build(data, parentTag = 'body') {
    const doc = this.#doc;
    let node;
    if (typeof data.x === 'string' || data.t === undefined) {
      const text = String(data.x ?? '');
      node = doc.createTextNode(parentTag === 'style' ? cleanSheet(text) : text);
    } else {
      const tag = String(data.t).toLowerCase();
      if (!VIEW_ELEMENTS.has(tag)) {
        // Keeps the server's child positions without building anything.
        node = doc.createComment('');
      } else {
        node = doc.createElement(tag);
        for (const [name, value] of data.a ?? []) this.#setAttribute(node, name, value);
        for (const child of data.c ?? []) node.append(this.#build(child, tag));
      }
    }
    if (data.i !== undefined) this.#remember(data.i, node);
    return node;
  }

  #setAttribute(node, name, value) {
    const attribute = String(name).toLowerCase();
    if (!VIEW_ATTRIBUTES.has(attribute)) return;
    const tag = node.localName;
    const asPicture = addressUse(VIEW_RULES.pictureAttributes, tag, attribute);
    const asLink = addressUse(VIEW_RULES.linkAttributes, tag, attribute);
    if (asPicture === 'elsewhere' || asLink === 'elsewhere') return;
    let text = String(value ?? '');
    if (asPicture === 'here') {
      if (safePictureUrl(text) === null) return;
    } else if (asLink === 'here' && !isAllowedLink(text)) {
      return;
    } else if (attribute === 'style') {
      // The browser parses the style on a node that is never shown, then keeps what the
      // lists allow.
      const probe = this.#doc.createElement('span');
      probe.setAttribute('style', text);
      text = cleanStyle(probe.style);
      if (!text) return;
    }
    node.setAttribute(attribute, text);
  }

  #nodeFor(id) {
    if (id === null || id === undefined) return this.#doc.body;
    return this.#nodes.get(id) ?? (id === this.#bodyId ? this.#doc.body : null);
  }

  #applySplice({ parent, start = 0, remove = 0, insert = [] }) {
    const node = this.#nodeFor(parent);
    if (!node) return;
    for (let n = 0; n < remove; ++n) {
      const target = node.childNodes[start];
      if (!target) break;
      this.#forget(target);
      target.remove();
    }
    const before = node.childNodes[start] ?? null;
    const fragment = this.#doc.createDocumentFragment();
    for (const data of insert) fragment.append(this.#build(data, node.localName));
    node.insertBefore(fragment, before);
  }

  // A DOM point as the server's [id, offset], or null.
  #point(node, offset) {
    if (!node) return null;
    // A point in an element without an id (the body before the first full view) is moved
    // into the child it stands before.
    while (node && this.#ids.get(node) === undefined && node.nodeType === Node.ELEMENT_NODE) {
      const kids = node.childNodes;
      if (kids.length === 0) return null;
      if (offset < kids.length) {
        node = kids[offset];
        offset = 0;
      } else {
        node = kids[kids.length - 1];
        offset = node.nodeType === Node.TEXT_NODE ? node.data.length : node.childNodes.length;
      }
    }
    const id = this.#ids.get(node);
    return id === undefined ? null : [id, offset];
  }

  #domPoint([id, offset]) {
    const node = this.#nodeFor(id);
    if (!node) return null;
    const size = node.nodeType === Node.TEXT_NODE ? node.data.length : node.childNodes.length;
    return [node, Math.max(0, Math.min(Number(offset) || 0, size))];
  }

  #currentSelection() {
    const selection = this.#doc?.getSelection();
    if (!selection || selection.rangeCount === 0) return null;
    const anchor = this.#point(selection.anchorNode, selection.anchorOffset);
    const focus = this.#point(selection.focusNode, selection.focusOffset);
    return anchor && focus ? { anchor, focus } : null;
  }

  #selectionKey() {
    return JSON.stringify(this.#currentSelection());
  }

  #applySelection(selection) {
    const docSelection = this.#doc.getSelection();
    // The same range as the person's (perhaps made backwards): left as it is.
    if (selection.anchor && selection.focus && this.#sameRange(selection)) {
      this.#lastSelection = this.#selectionKey();
      return;
    }
    this.#doc.querySelector('.q-selected-object')?.classList.remove('q-selected-object');
    if (selection.control !== undefined && selection.control !== null) {
      const node = this.#nodeFor(selection.control);
      if (node && node.parentNode) {
        const range = this.#doc.createRange();
        range.selectNode(node);
        docSelection.removeAllRanges();
        docSelection.addRange(range);
        if (node.classList) node.classList.add('q-selected-object');
      }
    } else if (selection.anchor && selection.focus) {
      const anchor = this.#domPoint(selection.anchor);
      const focus = this.#domPoint(selection.focus);
      if (anchor && focus) docSelection.setBaseAndExtent(anchor[0], anchor[1], focus[0], focus[1]);
    }
    this.#lastSelection = this.#selectionKey();
  }

  // Whether the view's selection covers the same range as the server's selection.
  #sameRange(selection) {
    const current = this.#doc.getSelection();
    if (!current || current.rangeCount === 0) return false;
    const anchor = this.#domPoint(selection.anchor);
    const focus = this.#domPoint(selection.focus);
    if (!anchor || !focus) return false;
    const range = current.getRangeAt(0);
    const wanted = this.#doc.createRange();
    wanted.setStart(anchor[0], anchor[1]);
    wanted.setEnd(focus[0], focus[1]);
    return range.compareBoundaryPoints(Range.START_TO_START, wanted) === 0 &&
      range.compareBoundaryPoints(Range.END_TO_END, wanted) === 0;
  }

  // The selection as portable places ({anchor, focus}), or null.
  #portableSelection() {
    const selection = this.#doc?.getSelection();
    const body = this.#doc?.body;
    if (!selection || selection.rangeCount === 0 || !body) return null;
    const anchor = portableOf(body, selection.anchorNode, selection.anchorOffset);
    const focus = portableOf(body, selection.focusNode, selection.focusOffset);
    return anchor && focus ? { anchor, focus } : null;
  }

  // The selection as block places, which the server's changes to formatting around it do
  // not move.
  #keptSelection() {
    const selection = this.#doc?.getSelection();
    const body = this.#doc?.body;
    if (!selection || selection.rangeCount === 0 || !body) return null;
    const anchor = blockPointOf(body, selection.anchorNode, selection.anchorOffset);
    const focus = blockPointOf(body, selection.focusNode, selection.focusOffset);
    return anchor && focus ? { anchor, focus } : null;
  }

  #restoreSelection({ anchor, focus }) {
    const body = this.#doc.body;
    const a = resolveBlockPoint(body, anchor);
    const f = resolveBlockPoint(body, focus);
    if (!a || !f) return;
    this.#doc.getSelection().setBaseAndExtent(a[0], a[1], f[0], f[1]);
    this.#lastSelection = this.#selectionKey();
  }

  // --- typing shown before the server confirms it ---

  // Shows the person's typing at once when it is plain: text typed, or one character
  // deleted, inside a text of the view with nothing selected. Returns whether it did.
  #predict(op, text) {
    if (!this.#predicting || this.#acked < this.#blindUntil || this.#hasWindows() || this.#menu) return false;
    // The format waits until typing takes it (Enter and deletions leave it waiting).
    if (this.#formatMayWait) {
      if (op === 'insert') this.#formatMayWait = false;
      return false;
    }
    const selection = this.#doc.getSelection();
    if (!selection || selection.rangeCount === 0 || !selection.isCollapsed) return false;
    let node = selection.anchorNode;
    let offset = selection.anchorOffset;
    if (node?.nodeType === Node.ELEMENT_NODE) {
      // A caret beside a text is in it.
      const before = node.childNodes[offset - 1];
      const after = node.childNodes[offset];
      if (before?.nodeType === Node.TEXT_NODE) [node, offset] = [before, before.data.length];
      else if (after?.nodeType === Node.TEXT_NODE) [node, offset] = [after, 0];
      else return false;
    }
    if (node?.nodeType !== Node.TEXT_NODE || !this.#ids.has(node)) return false;
    const parent = node.parentNode;
    if (!parent || ['style', 'pre', 'textarea', 'select', 'option'].includes(parent.localName)) return false;
    const data = node.data;
    let start = offset;
    let change;
    if (op === 'insert') {
      // Line breaks and tabs are the server's; a space shows as one that does not collapse
      // until the server says how it keeps it.
      if (!text || /[\t\n\r\f\v]/.test(text)) return false;
      // As the server keeps them: a space with a character after it is ordinary (lines
      // wrap there, so that Home and End go where they will go), a last one no-break.
      change = text.replace(/ (?! |$)/g, '\u0001').replaceAll(' ', '\u00a0').replaceAll('\u0001', ' ');
    } else if (op === 'backward') {
      if (offset === 0) return false;
      start = offset - (offset >= 2 && /[\udc00-\udfff]/.test(data[offset - 1]) && /[\ud800-\udbff]/.test(data[offset - 2]) ? 2 : 1);
      change = data.slice(start, offset);
    } else {
      if (offset >= data.length) return false;
      const end = offset + (/[\ud800-\udbff]/.test(data[offset]) && /[\udc00-\udfff]/.test(data[offset + 1] ?? '') ? 2 : 1);
      change = data.slice(offset, end);
    }
    // A text left empty changes how the block shows: the server's.
    if (op !== 'insert' && data.length === change.length) return false;
    const at = blockPointOf(this.#doc.body, node, start);
    if (!at) return false;
    // A no-break space after a word becomes ordinary once a character follows it.
    const softened = op === 'insert' && !/^[ \u00a0]/.test(change) && start >= 2 &&
      data[start - 1] === '\u00a0' && !/[\s\u00a0]/.test(data[start - 2]);
    // Typing before the lone space that keeps an empty block open takes its place.
    const placeholder = op === 'insert' && start === 0 && isPlaceholder(node);
    if (op === 'insert' && !placeholder && data === '\u00a0' && parent.childNodes.length === 1 &&
        !PLACEHOLDER_BLOCKS.has(parent.localName)) return false;
    const prediction = { seq: this.#seq + 1, kind: op === 'insert' ? 'insert' : 'delete', at, text: change, softened, placeholder };
    this.#applyPrediction(node, start, prediction);
    const caret = op === 'insert' ? start + change.length : start;
    selection.setBaseAndExtent(node, caret, node, caret);
    this.#lastSelection = this.#selectionKey();
    this.#predictions.push(prediction);
    return true;
  }

  // Makes a prediction in the text node at offset; false when the text is not what it
  // expects.
  #applyPrediction(node, offset, { kind, text, softened, placeholder }) {
    if (placeholder && !isPlaceholder(node)) return false;
    if (!this.#serverTexts.has(node)) this.#serverTexts.set(node, node.data);
    if (placeholder) {
      node.replaceData(0, 1, text);
      balanceBlanks(node, 0, text.length);
      return true;
    }
    if (kind === 'insert') {
      if (softened && node.data[offset - 1] === '\u00a0') node.replaceData(offset - 1, 1, ' ');
      node.insertData(offset, text);
      balanceBlanks(node, offset, offset + text.length);
      return true;
    }
    if (!holds(node.data, offset, text)) return false;
    node.deleteData(offset, text.length);
    balanceBlanks(node, offset, offset);
    return true;
  }

  // Takes the predictions out of the view (each changed text gets the server's text back),
  // so that the server's changes apply to the view the server knows.
  #withdrawPredictions() {
    for (const [node, data] of this.#serverTexts) if (node.data !== data) node.data = data;
    this.#serverTexts.clear();
  }

  #dropConfirmedPredictions() {
    const acked = this.#acked;
    this.#predictions = this.#predictions.filter((p) => p.seq > acked);
  }

  // Puts the unconfirmed predictions back on top of the server's view, oldest first.
  #reapplyPredictions() {
    const body = this.#doc.body;
    const kept = [];
    for (const prediction of this.#predictions) {
      const point = resolveBlockPoint(body, prediction.at,
        prediction.kind === 'insert' ? undefined : prediction.text);
      if (!point || point[0].nodeType !== Node.TEXT_NODE) continue;
      const [node, offset] = point;
      if (this.#applyPrediction(node, offset, prediction)) kept.push(prediction);
    }
    // A prediction that no longer fits the server's view: the view shows what the person did
    // only once the server handled it, so the person waits for that (q-waiting).
    const dropped = this.#predictions.filter((prediction) => !kept.includes(prediction));
    if (dropped.length) {
      this.#blindUntil = Math.max(this.#blindUntil, ...dropped.map((prediction) => prediction.seq));
      this.#showPending();
    }
    this.#predictions = kept;
  }

  #hookView(doc) {
    doc.defaultView.addEventListener('focus', () => this.#entered());
    doc.defaultView.addEventListener('blur', () => this.#mayHaveLeft());
    doc.addEventListener('selectionchange', () => {
      clearTimeout(this.#selectionTimer);
      this.#selectionTimer = setTimeout(() => {
        this.#selectionTimer = undefined;
        this.#reportSelection();
      }, 0);
    });
    doc.addEventListener('beforeinput', (event) => this.#onBeforeInput(event));
    doc.addEventListener('keydown', (event) => this.#onKeyDown(event));
    doc.addEventListener('contextmenu', (event) => this.#onContextMenu(event));
    doc.addEventListener('mousedown', (event) => {
      this.#closeMenuByPerson();
      const target = event.target;
      if (event.button === 0 && target?.localName === 'img' && this.#ids.has(target)) {
        this.#send({ type: 'select-control', node: this.#ids.get(target) });
      }
    });
    doc.addEventListener('click', (event) => {
      // Links in the view never navigate; the view is only a picture of the document.
      if (event.target?.closest?.('a')) event.preventDefault();
    });
    doc.addEventListener('dragover', (event) => event.preventDefault());
    doc.addEventListener('drop', (event) => this.#onDrop(event));
    doc.addEventListener('dragstart', (event) => event.preventDefault());
  }

  #reportSelection() {
    const key = this.#selectionKey();
    if (key === this.#lastSelection || key === 'null') return;
    this.#lastSelection = key;
    // The places go by id and by path: the server takes the ids while their nodes are
    // unchanged, the paths when it changed them since (typing it has not confirmed yet).
    const { anchor, focus } = JSON.parse(key);
    const at = this.#keptSelection();
    this.#send(at ? { type: 'select', anchor, focus, at } : { type: 'select', anchor, focus });
  }

  // The person's selection, if it changed, goes to the server now.
  #flushSelection() {
    clearTimeout(this.#selectionTimer);
    this.#selectionTimer = undefined;
    this.#reportSelection();
  }

  #onBeforeInput(event) {
    event.preventDefault();
    if (this.#closed || this.#locked()) return;
    const op = event.inputType;
    // Where the person put the caret goes first: the typing lands there.
    this.#flushSelection();
    switch (op) {
      case 'insertText':
      case 'insertReplacementText':
      case 'insertCompositionText': {
        const text = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
        if (!text) break;
        const predicted = op === 'insertText' && this.#predict('insert', text);
        this.#send({ type: 'input', op: 'insertText', text }, predicted);
        break;
      }
      case 'deleteContentBackward':
      case 'deleteContentForward': {
        const predicted = this.#predict(op === 'deleteContentBackward' ? 'backward' : 'forward');
        this.#send({ type: 'input', op }, predicted);
        break;
      }
      case 'insertParagraph':
      case 'insertLineBreak':
        this.#send({ type: 'input', op });
        break;
      case 'deleteWordBackward':
      case 'deleteWordForward':
        // The server finds the word (its word breaks), or deletes the selection.
        this.#send({ type: 'input', op });
        break;
      case 'deleteSoftLineBackward':
      case 'deleteHardLineBackward':
      case 'deleteByCut':
      case 'deleteByDrag':
        this.#send({ type: 'input', op: 'deleteContentBackward' });
        break;
      case 'deleteSoftLineForward':
      case 'deleteHardLineForward':
        this.#send({ type: 'input', op: 'deleteContentForward' });
        break;
      case 'insertFromPaste':
      case 'insertFromDrop':
      case 'insertFromYank':
        this.#paste(event.dataTransfer, event.data);
        break;
      case 'historyUndo':
        this.#send({ type: 'key', key: 'z', ctrl: true, shift: false, alt: false });
        break;
      case 'historyRedo':
        this.#send({ type: 'key', key: 'y', ctrl: true, shift: false, alt: false });
        break;
      case 'formatBold':
      case 'formatItalic':
      case 'formatUnderline':
        this.#send({ type: 'key', key: op[6].toLowerCase(), ctrl: true, shift: false, alt: false });
        break;
      default:
        break;
    }
  }

  // A paste or a drop: rich content (text/html) goes to the server as it is, for the
  // control's own paste; plain text with its line breaks. What would not fit in one message
  // goes as plain text, or not at all.
  #paste(transfer, data) {
    const html = transfer?.getData('text/html') ?? '';
    const text = transfer?.getData('text/plain') ?? data ?? '';
    const fits = (message) =>
      new TextEncoder().encode(JSON.stringify(message)).length + MESSAGE_HEADROOM <= this.#maxMessage;
    for (const message of [
      html ? { type: 'input', op: 'insertFromPaste', html, text } : null,
      text ? { type: 'input', op: 'insertFromPaste', text } : null,
    ]) {
      if (message && fits(message)) {
        this.#send(message);
        return;
      }
    }
  }

  // A drop from outside the editor pastes at the place it was dropped.
  #onDrop(event) {
    event.preventDefault();
    if (this.#closed || this.#locked() || !event.dataTransfer) return;
    const doc = this.#doc;
    const caret = doc.caretPositionFromPoint?.(event.clientX, event.clientY);
    const range = caret ? null : doc.caretRangeFromPoint?.(event.clientX, event.clientY);
    const node = caret?.offsetNode ?? range?.startContainer;
    if (node && doc.body.contains(node)) {
      doc.getSelection().collapse(node, caret?.offset ?? range.startOffset);
      this.#flushSelection();
    }
    this.#paste(event.dataTransfer, null);
  }

  #onKeyDown(event) {
    if (this.#closed) return;
    if ((this.#menu && this.#menuKey(event)) || this.#chromeKey(event)) {
      event.preventDefault();
      return;
    }
    const ctrl = event.ctrlKey || event.metaKey;
    // Tab in a table cell goes to the next cell on the server; elsewhere (and Shift+Tab in a
    // table's first cell) the focus moves on.
    if (event.key === 'Tab' && !ctrl && !event.altKey && !this.#locked() && this.#takesTab(event.shiftKey)) {
      event.preventDefault();
      this.#send({ type: 'key', key: 'Tab', ctrl: false, shift: event.shiftKey, alt: false });
      return;
    }
    const letter = event.key.length === 1 ? event.key.toLowerCase() : '';
    const shortcut = ctrl && !event.altKey && SHORTCUT_KEYS.has(letter);
    // Other keys (arrows, Home, End, Tab outside tables) are the browser's: the caret it
    // moves is reported as the selection.
    if (!shortcut || this.#locked()) return;
    event.preventDefault();
    this.#send({ type: 'key', key: letter, ctrl, shift: event.shiftKey, alt: event.altKey });
  }

  // Whether Tab (Shift+Tab when back) has a cell to go to: the view's selection (its focus
  // end) lies in a table cell, and going back, not in its table's first cell (a Shift+Tab
  // there leaves the editor).
  #takesTab(back) {
    const selection = this.#doc?.getSelection();
    let node = selection?.rangeCount ? selection.focusNode : null;
    if (node?.nodeType !== Node.ELEMENT_NODE) node = node?.parentNode;
    const cell = node?.closest?.('td, th');
    if (!cell || !this.#doc.body.contains(cell)) return false;
    // While the server has not shown where earlier keys went, it decides.
    if (!back || this.#acked < this.#blindUntil) return true;
    const table = cell.closest('table');
    const first = [...table.querySelectorAll('td, th')].find((candidate) => candidate.closest('table') === table);
    return first !== cell;
  }

  // Keys in the text that reach the chrome: Alt+F10 goes to the toolbar, Shift+F10 and the
  // context menu key open the context menu at the caret. True when the key was one of them.
  #chromeKey(event) {
    const plain = !event.ctrlKey && !event.metaKey;
    if (event.key === 'F10' && event.altKey && !event.shiftKey && plain) {
      this.#toolbarStop()?.focus();
      return true;
    }
    const menuKey = event.key === 'ContextMenu' || (event.key === 'F10' && event.shiftKey && !event.altKey);
    if (!menuKey || !plain) return false;
    if (this.#closed || this.#locked()) return true;
    const selection = this.#doc.getSelection();
    if (!selection || selection.rangeCount === 0) return true;
    // The menu opens at the caret (the selection's end), inside the frame as a click's would.
    const range = selection.getRangeAt(0).cloneRange();
    range.collapse(false);
    let box = range.getClientRects()[0] ?? null;
    if (!box) {
      const node = range.startContainer;
      box = (node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement)?.getBoundingClientRect() ?? null;
    }
    const message = { type: 'context', x: Math.round(box?.left ?? 0), y: Math.round(box?.bottom ?? 0) };
    const point = this.#point(selection.focusNode, selection.focusOffset);
    if (point) [message.node, message.offset] = point;
    this.#menuOpener = { byKey: true, back: null };
    this.#send(message);
    return true;
  }

  #onContextMenu(event) {
    event.preventDefault();
    if (this.#closed || this.#locked()) return;
    const doc = this.#doc;
    let point = null;
    const caret = doc.caretPositionFromPoint?.(event.clientX, event.clientY);
    if (caret) point = this.#point(caret.offsetNode, caret.offset);
    else {
      const range = doc.caretRangeFromPoint?.(event.clientX, event.clientY);
      if (range) point = this.#point(range.startContainer, range.startOffset);
    }
    const message = { type: 'context', x: Math.round(event.clientX), y: Math.round(event.clientY) };
    if (point) [message.node, message.offset] = point;
    this.#send(message);
  }

  // --- menus ---

  #renderMenu(menu) {
    const opener = this.#menuOpener;
    this.#menuOpener = null;
    // A menu shown again (its entries changed) keeps the focus and where it goes back to.
    const again = this.#menu !== null;
    const focusedAt = again ? this.#menuEntries().indexOf(this.#root.activeElement) : -1;
    const back = again ? this.#menuBack : opener?.back ??
      (this.#toolbar.contains(this.#root.activeElement) ? this.#root.activeElement : null);
    this.#closeMenu(false);
    if (!menu || !Array.isArray(menu.items)) {
      if (again && focusedAt >= 0) this.#focusBack(back);
      return;
    }
    const doc = document;
    const button = menu.button ? this.#toolbar.querySelector(`[data-key="${CSS.escape(menu.button)}"]`) : null;
    const list = el(doc, 'div', {
      class: 'q-menu', role: 'menu', tabIndex: -1, 'aria-label': button?.getAttribute('aria-label') || 'Context menu',
    });
    menu.items.forEach((item, index) => {
      if (item.visible === false) return;
      if (item.separator || item.caption === '-') {
        list.append(el(doc, 'div', { class: 'q-menu-separator', role: 'separator', 'data-index': String(index) }));
        return;
      }
      const entry = el(doc, 'div', {
        class: 'q-menu-item',
        role: item.checked ? 'menuitemcheckbox' : 'menuitem',
        'data-index': String(index),
        'aria-disabled': item.enabled === false ? 'true' : undefined,
        'aria-checked': item.checked ? 'true' : undefined,
        tabIndex: -1,
      }, [el(doc, 'span', { class: 'q-mark', text: item.checked ? '\u2713' : '', 'aria-hidden': 'true' }),
        el(doc, 'span', { text: String(item.caption ?? '').replace(/&(.)/g, '$1') })]);
      entry.addEventListener('mousedown', (event) => event.preventDefault());
      entry.addEventListener('click', () => {
        if (item.enabled === false) return;
        this.#closeMenu();
        this.#send({ type: 'menu', index });
      });
      list.append(entry);
    });
    list.addEventListener('keydown', (event) => {
      if (this.#menuKey(event)) event.preventDefault();
    });
    const host = this.#root.querySelector('.q-editor');
    const hostBox = host.getBoundingClientRect();
    let left = Number(menu.x) || 0;
    let top = Number(menu.y) || 0;
    if (button) {
      const box = button.getBoundingClientRect();
      left = box.left - hostBox.left;
      top = box.bottom - hostBox.top;
      button.setAttribute('aria-expanded', 'true');
    } else {
      const frameBox = this.#frame.getBoundingClientRect();
      left += frameBox.left - hostBox.left;
      top += frameBox.top - hostBox.top;
    }
    list.style.left = `${Math.max(0, left)}px`;
    list.style.top = `${Math.max(0, top)}px`;
    this.#menu = list;
    this.#menuBack = back;
    host.append(list);
    // Opened from the keyboard, the menu takes the focus on its first entry.
    if (opener?.byKey || focusedAt >= 0) {
      const entries = this.#menuEntries();
      this.#activate(entries[Math.min(Math.max(focusedAt, 0), entries.length - 1)] ?? null);
      if (entries.length === 0) list.focus();
    }
    this.#outsideClick = (event) => {
      if (!event.composedPath().includes(list)) this.#closeMenuByPerson();
    };
    setTimeout(() => document.addEventListener('mousedown', this.#outsideClick, true), 0);
  }

  #outsideClick = null;
  // Where the focus goes when the menu closes: a toolbar button, or the text (null).
  #menuBack = null;

  #menuEntries() {
    return this.#menu ? [...this.#menu.querySelectorAll('.q-menu-item:not([aria-disabled="true"])')] : [];
  }

  // Makes an entry the menu's active one, with the focus.
  #activate(entry) {
    this.#menu?.querySelector('.q-active')?.classList.remove('q-active');
    if (!entry) return;
    entry.classList.add('q-active');
    entry.focus({ preventScroll: true });
    entry.scrollIntoView({ block: 'nearest' });
  }

  // Keys while a menu is open: arrows, Home and End move through its entries (and take the
  // focus there), Enter or Space chooses, Escape or Tab dismisses. True when the key was
  // the menu's.
  #menuKey(event) {
    const entries = this.#menuEntries();
    const active = this.#menu.querySelector('.q-active');
    const at = entries.indexOf(active);
    const move = (to) => this.#activate(entries[(to + entries.length) % entries.length]);
    switch (event.key) {
      case 'Escape':
      case 'Tab':
        this.#closeMenuByPerson();
        return true;
      case 'ArrowDown':
        move(at + 1);
        return true;
      case 'ArrowUp':
        move(at < 0 ? -1 : at - 1);
        return true;
      case 'Home':
        move(0);
        return true;
      case 'End':
        move(-1);
        return true;
      case 'Enter':
      case ' ':
        if (active) active.click();
        else if (event.key === 'Enter') this.#closeMenuByPerson();
        else return false;
        return true;
      default:
        return false;
    }
  }

  // Takes the menu away; the focus, if it was in the menu, goes back where it came from.
  #closeMenu(refocus = true) {
    if (this.#outsideClick) document.removeEventListener('mousedown', this.#outsideClick, true);
    this.#outsideClick = null;
    const menu = this.#menu;
    this.#menu = null;
    if (!menu) return;
    const hadFocus = menu.contains(this.#root.activeElement);
    menu.remove();
    for (const node of this.#toolbar.querySelectorAll('[aria-expanded="true"]')) node.setAttribute('aria-expanded', 'false');
    if (refocus && hadFocus) this.#focusBack(this.#menuBack);
  }

  #focusBack(node) {
    if (node?.isConnected && !node.disabled) node.focus({ preventScroll: true });
    else this.#focusText();
  }

  #closeMenuByPerson() {
    if (!this.#menu) return;
    this.#closeMenu();
    this.#send({ type: 'menu', dismiss: true });
  }

  // --- forms: every dialog, rendered from its model ---

  #renderForms(forms) {
    const seen = new Set();
    forms.forEach((form, depth) => {
      const id = String(form.id);
      seen.add(id);
      let view = this.#forms.get(id);
      if (!view) {
        view = this.#createForm(form);
        this.#forms.set(id, view);
        this.#overlay.append(view.backdrop ?? view.window);
      }
      this.#updateForm(view, form, depth === forms.length - 1);
    });
    for (const [id, view] of this.#forms) {
      if (seen.has(id)) continue;
      (view.backdrop ?? view.window).remove();
      this.#forms.delete(id);
      for (const key of this.#fieldSeq.keys()) if (key.startsWith(`${id}/`)) this.#fieldSeq.delete(key);
    }
  }

  #createForm(form) {
    const doc = document;
    const formId = form.id;
    const titleId = `q-form-${formId}-title`;
    const title = el(doc, 'div', { class: 'q-title' }, [
      el(doc, 'span', { class: 'q-title-text', id: titleId }),
      this.#formCloseButton(formId),
    ]);
    const client = el(doc, 'div', { class: 'q-client' });
    const buttons = el(doc, 'div', { class: 'q-form-buttons' });
    const window = el(doc, 'div', {
      class: 'q-form', role: 'dialog', 'data-form': String(form.name ?? ''), 'aria-modal': form.modal ? 'true' : 'false',
      'aria-labelledby': titleId,
    }, [title, client, buttons]);
    window.addEventListener('keydown', (event) => {
      const multiline = event.target?.localName === 'textarea';
      if (event.key === 'Enter' && !multiline && event.target?.localName !== 'button') {
        event.preventDefault();
        this.#send({ type: 'form', form: formId, action: 'enter' });
      } else if (event.key === 'Escape') {
        event.preventDefault();
        this.#send({ type: 'form', form: formId, action: 'escape' });
      } else if (event.key === 'Tab') {
        this.#cycleFocus(window, event);
      }
    });
    const backdrop = form.modal ? el(doc, 'div', { class: 'q-backdrop' }, [window]) : null;
    return { window, client, buttons, backdrop, controls: new Map(), formId };
  }

  #formCloseButton(formId) {
    const close = this.#text('stdClose');
    const button = el(document, 'button', { type: 'button', class: 'q-close', title: close, 'aria-label': close, text: '\u00d7' });
    button.addEventListener('click', () => this.#send({ type: 'form', form: formId, action: 'close' }));
    return button;
  }

  #updateForm(view, form, topmost) {
    const controls = form.controls ?? [];
    // A form without designed geometry is laid out in rows: a label beside the field after
    // it, other controls across, the buttons in a row at the bottom.
    const auto = !(Number(form.width) > 0) ||
      !controls.some((control) => Number(control.width) > 0 && Number(control.height) > 0);
    view.window.classList.toggle('q-auto', auto);
    view.window.querySelector('.q-title-text').textContent = String(form.caption ?? '');
    view.window.style.width = auto ? '' : `${Math.max(120, Number(form.width) || 0)}px`;
    view.client.style.height = auto ? '' : `${Math.max(40, Number(form.height) || 0)}px`;
    view.window.classList.toggle('q-topmost', topmost);
    view.window.inert = !topmost && !!(view.backdrop);
    const byKey = new Map(controls.map((control) => [controlKey(control), control]));
    const created = [];
    for (const control of controls) {
      const key = controlKey(control);
      let entry = view.controls.get(key);
      if (!entry || entry.kind !== control.kind) {
        entry?.node.remove();
        entry = this.#createControl(view, control);
        view.controls.set(key, entry);
        created.push(entry);
      }
    }
    for (const [key, entry] of view.controls) {
      if (!byKey.has(key)) {
        entry.node.remove();
        view.controls.delete(key);
      }
    }
    // How many controls each container holds in place already.
    // How many controls each container holds in place already.
    const placed = new Map();
    controls.forEach((control, at) => {
      const entry = view.controls.get(controlKey(control));
      let parent;
      if (auto) {
        parent = control.kind === 'button' ? view.buttons : view.client;
        entry.node.style.gridColumn = autoColumn(controls, at);
      } else {
        const container = control.container ? view.controls.get(String(control.container)) : null;
        parent = container?.inner ?? view.client;
        entry.node.style.gridColumn = '';
      }
      // Model order keeps the tab order the form's; a control already in its place is not
      // moved (moving the field the person types in would take its focus away).
      const index = placed.get(parent) ?? 0;
      placed.set(parent, index + 1);
      const there = parent.children[index] ?? null;
      if (there !== entry.node) parent.insertBefore(entry.node, there);
      this.#updateControl(view, entry, control, auto);
    });
    view.buttons.hidden = !auto || view.buttons.childElementCount === 0;
    this.#labelFields(view, controls);
    const active = this.#root.activeElement;
    if (topmost && created.length && !view.window.contains(active)) {
      const first = [...view.window.querySelectorAll('input, select, textarea, button:not(.q-close)')]
        .find((node) => !node.disabled && node.offsetParent !== null);
      first?.focus({ preventScroll: true });
    }
  }

  // A field is named by the label just before it in the form's order, in the same frame:
  // the label a form puts beside (or above) its field, as its access key would reach it.
  #labelFields(view, controls) {
    const shown = controls.filter((control) => control.visible !== false && control.kind !== 'button');
    shown.forEach((control, at) => {
      const entry = view.controls.get(controlKey(control));
      const fields = [entry.text, entry.input].filter(Boolean);
      if (!FIELD_KINDS.has(control.kind) || fields.length === 0) return;
      const before = shown[at - 1];
      const label = before?.kind === 'label' && (before.container ?? null) === (control.container ?? null)
        ? view.controls.get(controlKey(before)).node : null;
      if (label) label.id ||= `q-form-${view.formId}-${controlKey(before).replace(/[^\w-]/g, '_')}`;
      // A field with no label of its own (a find box, a list under a name box) goes by the
      // window's caption.
      for (const field of fields) field.setAttribute('aria-labelledby', label?.id ?? `q-form-${view.formId}-title`);
    });
  }

  // Tab and Shift+Tab go round the window's own controls: the focus stays in it while it
  // is open. Of a group of option buttons only the chosen one is a stop, as in the browser.
  #cycleFocus(window, event) {
    const chosen = new Set([...window.querySelectorAll('input[type="radio"]:checked')].map((node) => node.name));
    const stops = [...window.querySelectorAll('input, select, textarea, button, [tabindex]')].filter((node) =>
      node.tabIndex >= 0 && !node.disabled && node.offsetParent !== null && !node.closest('[inert]') &&
      !(node.type === 'radio' && !node.checked && chosen.has(node.name)));
    const at = stops.indexOf(this.#root.activeElement);
    let next = null;
    if (event.shiftKey && at <= 0) next = stops.at(-1);
    else if (!event.shiftKey && (at < 0 || at === stops.length - 1)) next = stops[0];
    if (next === null && stops.length > 0) return;
    event.preventDefault();
    next?.focus();
  }

  #sendForm(view, control, action, value) {
    const message = { type: 'form', form: view.formId, action, name: control.name };
    if (control.index !== undefined && control.index !== null) message.index = control.index;
    if (value !== undefined) message.value = value;
    this.#send(message);
  }

  // A change to a field's text: its number tells which answer of the server is the answer
  // to the person's latest change (earlier answers must not overwrite what they typed since).
  #sendField(view, entry, action, value) {
    this.#sendForm(view, entry.control, action, value);
    this.#fieldSeq.set(`${view.formId}/${controlKey(entry.control)}`, this.#seq);
  }

  #createControl(view, control) {
    const doc = document;
    const kind = control.kind;
    const key = controlKey(control);
    const entry = { kind, control, node: null, input: null, inner: null };
    const base = { class: `q-control q-${kind}`, 'data-name': key };
    switch (kind) {
      case 'label':
        entry.node = el(doc, 'div', base);
        entry.node.addEventListener('click', () => this.#sendForm(view, entry.control, 'click'));
        break;
      case 'frame':
        entry.inner = el(doc, 'div', { class: 'q-frame-inner' });
        entry.node = el(doc, 'fieldset', base, [el(doc, 'legend'), entry.inner]);
        break;
      case 'button':
        entry.node = entry.input = el(doc, 'button', { ...base, type: 'button' });
        entry.node.addEventListener('click', () => this.#sendForm(view, entry.control, 'click'));
        break;
      case 'text': {
        const multiline = !!control.multiline;
        entry.input = entry.node = el(doc, multiline ? 'textarea' : 'input', { ...base, type: multiline ? undefined : 'text', spellcheck: false });
        entry.input.addEventListener('input', () => this.#sendField(view, entry, 'set', entry.input.value));
        break;
      }
      case 'list':
        entry.input = entry.node = el(doc, 'select', { ...base, size: 4 });
        entry.input.addEventListener('change', () => this.#sendField(view, entry, 'choose', entry.input.selectedIndex));
        break;
      case 'combo': {
        entry.text = el(doc, 'input', { type: 'text', class: 'q-combo-text', spellcheck: false });
        entry.input = el(doc, 'select', { class: 'q-combo-list', tabIndex: -1 });
        entry.node = el(doc, 'div', base, [entry.text, entry.input]);
        entry.text.addEventListener('input', () => this.#sendField(view, entry, 'set', entry.text.value));
        entry.input.addEventListener('change', () => {
          entry.text.value = entry.input.value;
          this.#sendField(view, entry, 'choose', entry.input.selectedIndex);
        });
        break;
      }
      case 'check':
      case 'option': {
        entry.input = el(doc, 'input', { type: kind === 'check' ? 'checkbox' : 'radio' });
        entry.caption = el(doc, 'span');
        entry.node = el(doc, 'label', base, [entry.input, entry.caption]);
        entry.input.addEventListener('change', () => {
          const value = entry.input.checked ? 1 : 0;
          this.#sendForm(view, entry.control, 'set', value);
        });
        break;
      }
      case 'picture':
      case 'image':
        entry.img = el(doc, 'img', { alt: '' });
        entry.inner = el(doc, 'div', { class: 'q-frame-inner' });
        entry.node = el(doc, 'div', base, [entry.img, entry.inner]);
        entry.node.addEventListener('click', (event) => {
          if (event.target === entry.node || event.target === entry.img) this.#sendForm(view, entry.control, 'click');
        });
        break;
      case 'progress':
        entry.input = el(doc, 'progress', { max: 100 });
        entry.node = el(doc, 'div', base, [entry.input]);
        break;
      case 'browser':
        entry.img = el(doc, 'img', { alt: '' });
        entry.node = el(doc, 'div', base, [entry.img]);
        break;
      default: // line and whatever comes later: a box where the form places it
        entry.node = el(doc, 'div', { ...base, class: `q-control q-${/^[a-z]+$/.test(kind) ? kind : 'other'}` });
        break;
    }
    return entry;
  }

  #updateControl(view, entry, control, auto) {
    entry.control = control;
    const node = entry.node;
    const key = `${view.formId}/${controlKey(control)}`;
    const px = (value) => (auto ? '' : `${Math.max(0, Number(value) || 0)}px`);
    node.style.left = px(control.left);
    node.style.top = px(control.top);
    node.style.width = px(control.width);
    node.style.height = px(control.height);
    node.hidden = control.visible === false;
    const disabled = control.enabled === false;
    node.classList.toggle('q-disabled', disabled);
    const caption = String(control.caption ?? '').replace(/&(.)/g, '$1');
    // The server's text for a field the person is typing in shows only once the server
    // handled their latest change to it (so a rewrite its rules make still shows); the caret
    // stays where it was, or at the end when it was there.
    const setText = (input, value) => {
      const text = String(value ?? '');
      if (input.value === text) return;
      const typing = input.getRootNode().activeElement === input;
      if (!typing) {
        input.value = text;
        return;
      }
      if ((this.#fieldSeq.get(key) ?? 0) > this.#acked) return;
      const { selectionStart: start, selectionEnd: end, value: old } = input;
      const atEnd = end === old.length;
      input.value = text;
      const place = (at) => (atEnd ? text.length : Math.min(at, text.length));
      input.setSelectionRange(place(start), place(end));
    };
    switch (entry.kind) {
      case 'label':
        node.textContent = control.caption !== undefined ? caption : String(control.text ?? '');
        break;
      case 'frame':
        node.querySelector('legend').textContent = caption;
        node.disabled = disabled;
        break;
      case 'button':
        node.textContent = caption;
        node.disabled = disabled;
        node.classList.toggle('q-default', !!control.default);
        break;
      case 'text':
        node.disabled = disabled;
        if (control.maxLength > 0) node.maxLength = control.maxLength;
        else node.removeAttribute('maxlength');
        setText(node, control.text);
        break;
      case 'list':
      case 'combo': {
        const items = (control.items ?? []).map(String);
        const select = entry.input;
        const old = [...select.options].map((option) => option.text);
        if (old.length !== items.length || old.some((text, i) => text !== items[i])) {
          select.replaceChildren(...items.map((text) => el(document, 'option', { text, value: text })));
        }
        const choosing = select.getRootNode().activeElement === select && (this.#fieldSeq.get(key) ?? 0) > this.#acked;
        if (!choosing) select.selectedIndex = Number.isInteger(control.listIndex) ? control.listIndex : -1;
        select.disabled = disabled;
        if (entry.text) {
          const editable = control.editable !== false;
          node.classList.toggle('q-editable', editable);
          entry.text.hidden = !editable;
          entry.input.tabIndex = editable ? -1 : 0;
          entry.text.disabled = disabled;
          setText(entry.text, control.text);
        }
        break;
      }
      case 'check':
      case 'option':
        entry.caption.textContent = caption;
        entry.input.disabled = disabled;
        entry.input.checked = Number(control.value) === 1 || control.value === true;
        entry.input.indeterminate = entry.kind === 'check' && Number(control.value) === 2;
        if (entry.kind === 'option') {
          entry.input.name = `${view.formId}-${control.container ?? ''}-options`;
        }
        break;
      case 'picture':
      case 'image':
      case 'browser': {
        // A colour box shows its colour (0xBBGGRR).
        const color = Number(control.backColor);
        node.style.backgroundColor = Number.isInteger(color) && color >= 0 && color <= 0xffffff
          ? `rgb(${color & 255}, ${(color >> 8) & 255}, ${(color >> 16) & 255})` : '';
        const url = safePictureUrl(control.picture);
        if (url) {
          if (entry.img.getAttribute('src') !== url) entry.img.src = url;
          entry.img.hidden = false;
        } else {
          entry.img.removeAttribute('src');
          entry.img.hidden = true;
        }
        break;
      }
      case 'progress': {
        const min = Number(control.min) || 0;
        const max = Number(control.max) || 100;
        entry.input.value = max > min ? ((Number(control.value) || 0) - min) * 100 / (max - min) : 0;
        break;
      }
      case 'line':
        if (!auto && ['x1', 'y1', 'x2', 'y2'].every((end) => Number.isFinite(Number(control[end])))) {
          const [x1, y1, x2, y2] = ['x1', 'y1', 'x2', 'y2'].map((end) => Number(control[end]));
          node.style.left = `${Math.min(x1, x2)}px`;
          node.style.top = `${Math.min(y1, y2)}px`;
          node.style.width = `${Math.max(1, Math.abs(x2 - x1))}px`;
          node.style.height = `${Math.max(1, Math.abs(y2 - y1))}px`;
          node.classList.toggle('q-vertical', Math.abs(x2 - x1) < Math.abs(y2 - y1));
        }
        break;
      default:
        break;
    }
  }

  // --- message boxes and the common dialogs ---

  #renderDialog(dialog) {
    if (this.#dialog === null) this.#dialogBack = this.#root.activeElement;
    this.#dialog?.remove();
    this.#dialog = null;
    if (!dialog) return;
    const doc = document;
    const answer = (value) => this.#send({ type: 'answer', kind: dialog.kind, value });
    const buttons = el(doc, 'div', { class: 'q-dialog-buttons' });
    const body = el(doc, 'div', { class: 'q-dialog-body' });
    const addButton = (caption, value, isDefault) => {
      const button = el(doc, 'button', { type: 'button', text: this.#text(BUTTON_TEXTS[caption] ?? caption), 'data-name': caption, class: isDefault ? 'q-default' : undefined });
      button.addEventListener('click', () => answer(typeof value === 'function' ? value() : value));
      buttons.append(button);
      return button;
    };
    let cancelValue = null;
    let defaultButton = null;
    switch (dialog.kind) {
      case 'msgbox': {
        body.append(el(doc, 'div', { class: 'q-prompt', id: 'q-dialog-prompt', text: String(dialog.prompt ?? '') }));
        const style = Number(dialog.style) || 0;
        const choices = MSGBOX_BUTTONS[style & 7] ?? MSGBOX_BUTTONS[0];
        const defaultAt = Math.min((style >> 8) & 3, choices.length - 1);
        choices.forEach(([caption, value], at) => {
          const button = addButton(caption, value, at === defaultAt);
          if (at === defaultAt) defaultButton = button;
        });
        const cancel = choices.find(([caption]) => caption === 'Cancel') ?? (choices.length === 1 ? choices[0] : null);
        cancelValue = cancel ? cancel[1] : undefined;
        break;
      }
      case 'input': {
        body.append(el(doc, 'div', { class: 'q-prompt', id: 'q-dialog-prompt', text: String(dialog.prompt ?? '') }));
        const input = el(doc, 'input', {
          type: 'text', value: String(dialog.text ?? ''), 'data-name': 'text', 'aria-labelledby': 'q-dialog-prompt',
        });
        body.append(input);
        defaultButton = addButton('OK', () => input.value, true);
        addButton('Cancel', null);
        break;
      }
      case 'color': {
        const initial = Number(dialog.initial) || 0;
        const toHex = (bgr) => `#${[bgr & 255, (bgr >> 8) & 255, (bgr >> 16) & 255].map((c) => c.toString(16).padStart(2, '0')).join('')}`;
        const input = el(doc, 'input', {
          type: 'color', value: toHex(initial), 'data-name': 'color', 'aria-labelledby': 'q-dialog-title',
        });
        const swatches = el(doc, 'div', { class: 'q-swatches' });
        for (const custom of dialog.custom ?? []) {
          const swatch = el(doc, 'button', { type: 'button', class: 'q-swatch', title: toHex(Number(custom) || 0) });
          swatch.style.background = toHex(Number(custom) || 0);
          swatch.addEventListener('click', () => { input.value = toHex(Number(custom) || 0); });
          swatches.append(swatch);
        }
        body.append(input, swatches);
        defaultButton = addButton('OK', () => {
          const hex = input.value.slice(1);
          const [r, g, b] = [0, 2, 4].map((at) => parseInt(hex.slice(at, at + 2), 16));
          return (b << 16) | (g << 8) | r;
        }, true);
        addButton('Cancel', null);
        break;
      }
      case 'file': {
        // The person's own file picker: the chosen picture is sent into the session first,
        // and the answer names it there (the server never takes a path from the page).
        const input = el(doc, 'input', {
          type: 'file', accept: PICTURE_TYPES, 'data-name': 'file', 'aria-labelledby': 'q-dialog-title q-dialog-prompt',
        });
        const filters = (dialog.filters ?? []).map(([description, patterns]) => `${description} (${patterns})`).join('; ');
        const status = el(doc, 'div', { class: 'q-upload-status', role: 'status' });
        body.append(el(doc, 'div', { class: 'q-prompt', id: 'q-dialog-prompt', text: filters }), input, status);
        // Open answers once the upload has; a failed one says why and the chooser stays.
        const open = el(doc, 'button', { type: 'button', text: this.#text('pgOpen'), 'data-name': 'Open', class: 'q-default' });
        open.addEventListener('click', async () => {
          const file = input.files?.[0];
          if (!file) return;
          open.disabled = true;
          status.textContent = this.#text('pgSending', file.name);
          try {
            answer(await this.#uploadFile(file));
          } catch (error) {
            status.textContent = error.message;
            open.disabled = false;
          }
        });
        buttons.append(open);
        defaultButton = open;
        addButton('Cancel', null);
        break;
      }
      default:
        return;
    }
    const window = el(doc, 'div', {
      class: 'q-form q-dialog q-topmost', role: dialog.kind === 'msgbox' ? 'alertdialog' : 'dialog', 'data-dialog': dialog.kind,
      'aria-modal': 'true', 'aria-labelledby': 'q-dialog-title',
      'aria-describedby': dialog.kind === 'msgbox' ? 'q-dialog-prompt' : undefined,
    }, [
      el(doc, 'div', { class: 'q-title' }, [el(doc, 'span', { class: 'q-title-text', id: 'q-dialog-title', text: String(dialog.title || (dialog.kind === 'color' ? this.#text('pgColor') : 'Quillet')) })]),
      body, buttons,
    ]);
    window.addEventListener('keydown', (event) => {
      if (event.key === 'Escape' && cancelValue !== undefined) {
        event.preventDefault();
        answer(cancelValue);
      } else if (event.key === 'Enter' && defaultButton && event.target?.localName !== 'button') {
        event.preventDefault();
        defaultButton.click();
      } else if (event.key === 'Tab') {
        this.#cycleFocus(window, event);
      }
    });
    this.#dialog = el(doc, 'div', { class: 'q-backdrop q-dialog-backdrop' }, [window]);
    this.#overlay.append(this.#dialog);
    (body.querySelector('input') ?? defaultButton)?.focus({ preventScroll: true });
  }
}

// The view's own styles: the selected object, the mark on misspelled words (also when the
// server's wavy picture does not load), and dashed outlines on the cells of tables without
// a border, so that the person sees where they are (the value never carries them).
const VIEW_BASE_STYLE = `
html { cursor: text; }
body { margin: 8px; min-height: calc(100% - 16px); outline: none; font-family: "Times New Roman", serif; }
.q-selected-object { outline: 2px solid #3b6fd8; }
.ovMisspelled { text-decoration: underline wavy #d0312d; text-decoration-skip-ink: none; }
:is(table:not([border]), table[border="0"]):not([style*="border"]) > :is(tbody, thead, tfoot) > tr > :is(td, th):not([style*="border"]),
:is(table:not([border]), table[border="0"]):not([style*="border"]) > tr > :is(td, th):not([style*="border"]) {
  outline: 1px dashed #a8a8a8; outline-offset: -1px;
}
`;

if (!customElements.get('quillet-editor')) customElements.define('quillet-editor', QuilletEditor);

export { QuilletEditor };
