import { t, type TextKey } from '../i18n';

/** Sentences to start from, for a field that takes any. */
export function Suggestions({ keys, onPick }: { keys: TextKey[]; onPick: (sentence: string) => void }) {
  return (
    <div className="pv-row pv-wrap" role="group" aria-label={t('common.examples')}>
      {keys.map((key) => (
        <button key={key} type="button" className="pv-suggestion" onClick={() => onPick(t(key))}>
          {t(key)}
        </button>
      ))}
    </div>
  );
}
