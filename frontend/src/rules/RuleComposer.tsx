import { Sparkles } from 'lucide-react';
import { useId, useState } from 'react';
import { api, type Bucket, type MailRow, type PresetDraft } from '../bridge';
import { t, type TextKey } from '../i18n';
import { bucketInfo, BUCKETS } from '../i18n/tables';
import { announce } from '../lib/pageEvents';
import { useShell } from '../shell/state';
import { Button, ErrorLine, Field, Form, notify, Select, Suggestions, TextInput, useLoad, useTask } from '../ui';
import { Effects } from './Effects';
import { conditionsText, folderPaths, isNewPath } from './wording';
import './rules.css';

const EXAMPLES: TextKey[] = ['rule.exNewsletters', 'rule.exBank', 'rule.exQuotes'];
const MAIL_EXAMPLES: TextKey[] = ['rule.exClient', 'rule.exInvoice', 'rule.exNewsletter', 'rule.exUrgent'];

function DraftFields({ draft, onChange }: { draft: PresetDraft; onChange: (draft: PresetDraft) => void }) {
  const { data: paths } = useLoad(async () => [...folderPaths(await api.listFolders()).values()], []);
  const proposals = useId();
  const { preset, summary } = draft;
  const path = draft.folder_path ?? '';
  return (
    <div className="pv-panel pv-stack">
      <div className="rule-text">
        <p className="pv-eyebrow">{t('rule.understood')}</p>
        <h3>{preset.name}</h3>
        <p>{summary}</p>
        <p className="pv-muted">{conditionsText(preset.conditions)}</p>
        {preset.instructions && <p className="pv-muted">{t('rule.forAi', { v: preset.instructions })}</p>}
        <div className="rule-effects">
          <Effects category={preset.category} importance={preset.importance} />
        </div>
      </div>
      <div className="rule-fields">
        <Field label={t('rule.folder')} hint={paths && isNewPath(path, paths) && t('rule.newFolder')}>
          <TextInput
            list={proposals}
            placeholder={t('rule.noFolder')}
            value={path}
            onChange={(typed) => onChange({ ...draft, folder_path: typed || null })}
          />
        </Field>
        <Field label={t('rule.bucket')}>
          <Select
            value={preset.bucket ?? ''}
            options={[
              { value: '', label: t('rule.bucketAuto') },
              ...BUCKETS.map((bucket) => ({ value: bucket, label: bucketInfo(bucket).label })),
            ]}
            onChange={(bucket) => onChange({ ...draft, preset: { ...preset, bucket: (bucket as Bucket) || null } })}
          />
        </Field>
      </div>
      <datalist id={proposals}>
        {paths?.map((known) => (
          <option key={known} value={known} />
        ))}
      </datalist>
    </div>
  );
}

// The sentence of the rules screen outlives it, so that leaving the screen, to look at the mail it is about, and
// coming back keeps it. One about a mail goes with its dialog.
let screenSentence = '';

/** Turns a sentence, perhaps about one inbox mail, into a rule that the user checks before it is created. */
export function RuleComposer({ mail, onCreated }: { mail?: MailRow; onCreated?: () => void }) {
  const providerId = useShell((shell) => shell.providerId);
  const [sentence, setTyped] = useState(() => (mail ? '' : screenSentence));
  function setSentence(typed: string) {
    if (!mail) screenSentence = typed;
    setTyped(typed);
  }
  const [draft, setDraft] = useState<PresetDraft | null>(null);
  const [returned, setReturned] = useState(false);
  const { busy, error, run } = useTask();

  // The buttons of the proposal go with it: the focus comes back to the sentence, rather than to the page.
  function backToSentence() {
    setDraft(null);
    setReturned(true);
  }

  const suggest = () =>
    run(async () => setDraft(await api.suggestPreset(sentence.trim(), mail?.email.account_id, mail?.uid, providerId)));

  async function create(accepted: PresetDraft) {
    const { name } = await api.createPreset(accepted);
    backToSentence();
    setSentence('');
    notify(t('rule.created', { name }));
    announce('plivet:mailbox-changed');
    onCreated?.();
  }

  if (draft)
    return (
      <Form className="pv-stack" onSubmit={() => run(() => create(draft))}>
        <DraftFields draft={draft} onChange={setDraft} />
        <ErrorLine error={error} />
        <div className="pv-row">
          <Button type="submit" variant="primary" autoFocus busy={busy}>
            {t('rule.create')}
          </Button>
          <Button variant="quiet" disabled={busy} onClick={backToSentence}>
            {t('rule.rephrase')}
          </Button>
        </div>
      </Form>
    );

  return (
    <Form className="pv-stack" onSubmit={suggest}>
      <div className="pv-row">
        <TextInput
          data-autofocus
          autoFocus={returned}
          aria-label={t('rule.sentence')}
          placeholder={t(mail ? 'rule.placeholderMail' : 'rule.placeholder')}
          readOnly={busy}
          value={sentence}
          onChange={setSentence}
        />
        <Button type="submit" variant="primary" icon={Sparkles} busy={busy} disabled={!sentence.trim()}>
          {t(busy ? 'rule.thinking' : 'rule.understand')}
        </Button>
      </div>
      <ErrorLine error={error} />
      <Suggestions keys={mail ? MAIL_EXAMPLES : EXAMPLES} onPick={(example) => busy || setSentence(example)} />
    </Form>
  );
}
