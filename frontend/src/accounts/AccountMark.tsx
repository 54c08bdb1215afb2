import type { AccountConfig } from '../bridge';
import { BrandLogo, tint } from '../ui';
import { accountBrand } from './brands';
import './accounts.css';

export function AccountMark({ account, color, size = 38 }: { account: AccountConfig; color?: string; size?: number }) {
  const brand = accountBrand(account);
  const style = { ...tint(color ?? (brand && `#${brand.logo.hex}`)), width: size, height: size, fontSize: size * 0.52 };
  return (
    <span className="account-mark pv-tinted" style={style} aria-hidden>
      {brand ? <BrandLogo logo={brand.logo} size={Math.round(size * 0.58)} /> : [...account.label][0]?.toUpperCase()}
    </span>
  );
}
